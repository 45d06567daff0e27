# In a cross build the fake print service, the fake print host and the process bridge are not
# built for the target: the tests use the build machine's own ones, from a native build of
# this project (TAMSEL_HOST_BUILD_DIR), started outside the emulator by the script that runs
# the tests or, those a test starts itself, through the process bridge (TestProcess.h).
set(TAMSEL_HOST_BUILD_DIR "${PROJECT_SOURCE_DIR}/build" CACHE PATH "Native build that holds the test peers")
foreach(tool fake-print-service fake-print-host process-bridge)
    add_executable(${tool} IMPORTED GLOBAL)
    set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${TAMSEL_HOST_BUILD_DIR}/tools/${tool}/${tool})
endforeach()
