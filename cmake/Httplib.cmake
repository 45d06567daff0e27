# cpp-httplib as one target, httplib::httplib, for every user: Debian's split form (a shared
# library found through pkg-config) on Linux, the single full header on Windows.
include_guard(GLOBAL)
if(WIN32)
    find_path(TAMSEL_HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
    add_library(httplib::httplib INTERFACE IMPORTED GLOBAL)
    target_include_directories(httplib::httplib INTERFACE ${TAMSEL_HTTPLIB_INCLUDE_DIR})
    target_link_libraries(httplib::httplib INTERFACE ws2_32)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
    add_library(httplib::httplib ALIAS PkgConfig::HTTPLIB)
endif()
