#include "RequestBodies.h"

namespace RequestBodies {
namespace {

Json text(const QString &value)
{
    if (value.isNull())
        return nullptr;
    return value.toStdString();
}

} // namespace

Json PhoneLoginBody::toJson() const
{
    Json j = Json::object();
    j["timestamp"] = text(timestamp);
    j["loginName"] = text(loginName);
    j["password"] = text(password);
    j["computerName"] = text(computerName);
    j["os"] = text(os);
    j["ip"] = text(ip);
    j["sign"] = text(sign);
    return j;
}

Json PhoneCompanyLoginBody::toJson() const
{
    Json j = Json::object();
    j["timestamp"] = text(timestamp);
    j["loginName"] = text(loginName);
    j["password"] = text(password);
    j["computerName"] = text(computerName);
    j["os"] = text(os);
    j["ip"] = text(ip);
    j["company"] = text(company);
    j["sign"] = text(sign);
    return j;
}

Json WechatLoginBody::toJson() const
{
    Json j = Json::object();
    j["timestamp"] = text(timestamp);
    j["code"] = text(code);
    j["state"] = text(state);
    j["os"] = text(os);
    j["computerName"] = text(computerName);
    j["ip"] = text(ip);
    j["sign"] = text(sign);
    return j;
}

Json WechatCompanyLoginBody::toJson() const
{
    Json j = Json::object();
    j["timestamp"] = text(timestamp);
    j["token"] = text(token);
    j["state"] = text(state);
    j["os"] = text(os);
    j["computerName"] = text(computerName);
    j["ip"] = text(ip);
    j["company"] = text(company);
    j["sign"] = text(sign);
    return j;
}

Json CancelJobBody::toJson() const
{
    Json j = Json::object();
    j["timestamp"] = text(timestamp);
    j["id"] = id;
    j["sign"] = text(sign);
    return j;
}

Json CancelComputerBody::toJson() const
{
    Json j = Json::object();
    j["timestamp"] = text(timestamp);
    j["id"] = id;
    j["computerName"] = text(computerName);
    j["sign"] = text(sign);
    return j;
}

Json PrintModeBody::toJson() const
{
    Json j = Json::object();
    j["timestamp"] = text(timestamp);
    j["printMode"] = printMode;
    j["computerName"] = text(computerName);
    j["sign"] = text(sign);
    return j;
}

Json FeedbackBody::toJson() const
{
    Json j = Json::object();
    j["timestamp"] = text(timestamp);
    j["category"] = text(category);
    j["notes"] = text(notes);
    j["ipAddress"] = text(ipAddress);
    j["osInfo"] = text(osInfo);
    j["computerName"] = text(computerName);
    j["sign"] = text(sign);
    return j;
}

} // namespace RequestBodies
