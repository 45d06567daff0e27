/*
 * Builds the two constant strings from the BuildSettings values at static initialization.
 */
#include "GlobalData.h"

#include "BuildSettings.h"

const QString GlobalData::appid = QString::fromUtf8(BuildSettings::WechatAppId);
const QString GlobalData::redirect_uri = QString::fromUtf8(BuildSettings::WebHost) + QStringLiteral("/wx-ok.html");
