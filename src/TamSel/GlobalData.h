#pragma once

#include "Models/LirretClientLoginResultVo.h"

#include <QString>
#include <QStringList>

#include <optional>

// The few values the whole process shares. Written on the UI thread only; no locks.
struct GlobalData {
    static const QString appid;
    static const QString redirect_uri;

    static inline QString os;
    static inline QString desktopIp;
    static inline std::optional<LirretClientLoginResultVo> UserInfo;
    static inline QStringList myIps;
};
