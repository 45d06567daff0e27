find_package(GTest REQUIRED)
include(GoogleTest)

# A cross build lists its tests when ctest runs them (under the emulator), so building needs
# no emulator. It builds no test that needs a display: those run in the native build.
if(CMAKE_CROSSCOMPILING)
    set(tamsel_discovery_mode PRE_TEST)
else()
    set(tamsel_discovery_mode POST_BUILD)
endif()

# Every test binary gets tests/support's main (one Qt application object) and TestSupport.h.
# Tests labelled "ui" need a QPA platform (they run offscreen); the sanitizer pass skips them.
# The tests of `target` matching `filter` once more on a real X display (Xvfb) with a session bus
# of their own, which starts the accessibility bus: what a screen reader hears over AT-SPI.
function(tamsel_add_atspi_test name target filter)
    # AT-SPI is the Linux desktop's accessibility bus; a cross build has no window tests either.
    if(CMAKE_CROSSCOMPILING)
        return()
    endif()
    find_program(XVFB_RUN xvfb-run)
    find_program(DBUS_RUN_SESSION dbus-run-session)
    if(NOT XVFB_RUN OR NOT DBUS_RUN_SESSION)
        return()
    endif()
    add_test(NAME ${name}
        COMMAND ${XVFB_RUN} -a -s "-screen 0 1024x768x24" ${DBUS_RUN_SESSION} --
                $<TARGET_FILE:${target}> --gtest_filter=${filter})
    set_tests_properties(${name} PROPERTIES LABELS ui
        ENVIRONMENT "QT_QPA_PLATFORM=xcb;QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1;TAMSEL_ATSPI_TREE=${PROJECT_SOURCE_DIR}/tests/support/atspi_tree.py")
endfunction()

function(tamsel_add_gtest target)
    cmake_parse_arguments(ARG "UI" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    # One label per test: ctest's label list would be split by gtest_discover_tests.
    if(ARG_UI)
        set(label ui)
        set(test_main tamsel_test_main_gui)
    else()
        set(label unit)
        if(ARG_LABELS)
            list(GET ARG_LABELS 0 label)
        endif()
        set(test_main tamsel_test_main_core)
    endif()
    target_link_libraries(${target} PRIVATE ${test_main} GTest::gtest GTest::gmock ${ARG_LIBS})
    # The test main defaults the QPA platform to offscreen, also for the discovery run at build
    # time, so no environment needs to travel through ctest.
    if(ARG_UI AND CMAKE_CROSSCOMPILING)
        # Defined, so the callers' settings apply, but neither built nor run.
        set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
        return()
    endif()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE ${tamsel_discovery_mode}
                         PROPERTIES LABELS ${label})
endfunction()
