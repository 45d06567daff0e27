if(CMAKE_CROSSCOMPILING)
    # No GoogleTest is packaged for the target system: build it from the packaged sources.
    set(TAMSEL_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${TAMSEL_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
    find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# Every test binary gets tests/support's main (one Qt application object) and TestSupport.h.
# Tests labelled "ui" need a QPA platform (they run offscreen); the sanitizer pass skips them.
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
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${label})
endfunction()
