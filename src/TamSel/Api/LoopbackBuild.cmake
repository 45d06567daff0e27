# A second build of the API layer for tests and benchmarks: the same sources, but the API
# origin may come from the environment variable TAMSEL_API_ORIGIN, so a test can start the
# fake print service on any free loopback port. The product build has no such door.
include_guard(GLOBAL)

get_target_property(tamsel_api_loopback_sources tamsel_api SOURCES)
get_target_property(tamsel_api_source_dir tamsel_api SOURCE_DIR)
list(TRANSFORM tamsel_api_loopback_sources PREPEND "${tamsel_api_source_dir}/" REGEX "^[^/]")
add_library(tamsel_api_loopback STATIC ${tamsel_api_loopback_sources})
target_compile_definitions(tamsel_api_loopback PRIVATE TAMSEL_API_ORIGIN_FROM_ENVIRONMENT)
target_include_directories(tamsel_api_loopback PUBLIC ${tamsel_api_source_dir})
target_link_libraries(tamsel_api_loopback PUBLIC tamsel_core Qt6::Network QCoro6::Network OpenSSL::Crypto)
