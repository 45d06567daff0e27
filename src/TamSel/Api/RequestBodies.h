#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// The request bodies, one kind per operation, each made for one attempt. `toJson` lists the
// keys in the order the service checks them: `timestamp` first, `sign` last. An absent text
// (a null QString) travels as JSON null.
namespace RequestBodies {

using Json = nlohmann::ordered_json;

struct PhoneLoginBody {
    QString timestamp, loginName, password, computerName, os, ip, sign;
    Json toJson() const;
};

struct PhoneCompanyLoginBody {
    QString timestamp, loginName, password, computerName, os, ip, company, sign;
    Json toJson() const;
};

struct WechatLoginBody {
    QString timestamp, code, state, os, computerName, ip, sign;
    Json toJson() const;
};

struct WechatCompanyLoginBody {
    QString timestamp, token, state, os, computerName, ip, company, sign;
    Json toJson() const;
};

struct CancelJobBody {
    QString timestamp;
    qint64 id = 0;
    QString sign;
    Json toJson() const;
};

struct CancelComputerBody {
    QString timestamp;
    qint64 id = 0;
    QString computerName, sign;
    Json toJson() const;
};

struct PrintModeBody {
    QString timestamp;
    qint32 printMode = 2;
    QString computerName, sign;
    Json toJson() const;
};

struct FeedbackBody {
    QString timestamp, category, notes, ipAddress, osInfo, computerName, sign;
    Json toJson() const;
};

} // namespace RequestBodies
