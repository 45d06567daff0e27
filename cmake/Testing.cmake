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
    set(labels ${ARG_LABELS})
    if(ARG_UI)
        list(APPEND labels ui)
        set(test_main tamsel_test_main_gui)
    else()
        set(test_main tamsel_test_main_core)
    endif()
    target_link_libraries(${target} PRIVATE ${test_main} GTest::gtest GTest::gmock ${ARG_LIBS})
    gtest_discover_tests(${target}
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS "${labels}"
                   ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TAMSEL_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()
