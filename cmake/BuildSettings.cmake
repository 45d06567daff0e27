# Values that differ between the real service and a local or test build. The defaults are
# placeholders: a release build passes the real values with -D on the configure line.
set(TAMSEL_API_ORIGIN "https://api.tamsel.invalid" CACHE STRING "Scheme and host of the print-service API")
set(TAMSEL_UPDATE_FEED_ORIGIN "https://files.tamsel.invalid" CACHE STRING "Scheme and host of the update feed")
set(TAMSEL_SIGN_IDENTIFIER "tamsel-client" CACHE STRING "Identifier that request signatures are made with")
set(TAMSEL_SIGN_KEY "change-me" CACHE STRING "Key that request signatures are made with")
set(TAMSEL_DMTP_VERIFY_TOKEN "change-me" CACHE STRING "Verify token the print hosts expect in the DMTP handshake")
set(TAMSEL_WECHAT_APPID "wx0000000000000000" CACHE STRING "WeChat open-platform application id")
set(TAMSEL_WECHAT_QR_HOST "https://open.weixin.qq.com" CACHE STRING "Scheme and host of the WeChat QR-connect page")
set(TAMSEL_WEB_HOST "https://www.tamsel.invalid" CACHE STRING "Scheme and host of the service's web pages (serves /wx-ok.html)")

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in ${CMAKE_BINARY_DIR}/generated/BuildSettings.h @ONLY)
add_library(tamsel_build_settings INTERFACE)
target_include_directories(tamsel_build_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
