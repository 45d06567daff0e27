#include "CoreMessages.h"

#include "Json.h"
#include "Status.h"

namespace Dmtp {

namespace {

quint8 statusByte(qint64 value)
{
    if (value < 0 || value > 255)
        throw DecodeError("status out of range");
    return quint8(value);
}

qint32 signValue(qint64 value)
{
    if (value < INT32_MIN || value > INT32_MAX)
        throw DecodeError("sign out of range");
    return qint32(value);
}

} // namespace

QByteArray WaitVerify::toJson() const
{
    return Json::CompactWriter()
        .text("Token", Token)
        .metadata("Metadata", Metadata)
        .text("Id", Id)
        .text("Message", Message)
        .number("Sign", Sign)
        .number("Status", Status)
        .finish();
}

WaitVerify WaitVerify::fromJson(const QByteArray &body)
{
    const Json::Value object = Json::parseObject(body);
    WaitVerify verify;
    verify.Token = Json::textField(object, "Token");
    verify.Metadata = Json::metadataField(object, "Metadata");
    verify.Id = Json::textField(object, "Id");
    verify.Message = Json::textField(object, "Message");
    verify.Sign = signValue(Json::numberField(object, "Sign"));
    verify.Status = statusByte(Json::numberField(object, "Status"));
    return verify;
}

QByteArray WaitPing::toJson() const
{
    const bool route = SourceId && !SourceId->isEmpty() && TargetId && !TargetId->isEmpty();
    return Json::CompactWriter()
        .number("Sign", Sign)
        .number("Status", Status)
        .text("Message", Message)
        .boolean("Route", route)
        .text("SourceId", SourceId)
        .text("TargetId", TargetId)
        .finish();
}

WaitPing WaitPing::fromJson(const QByteArray &body)
{
    const Json::Value object = Json::parseObject(body);
    WaitPing ping;
    ping.Sign = signValue(Json::numberField(object, "Sign"));
    ping.Status = statusByte(Json::numberField(object, "Status"));
    ping.Message = Json::textField(object, "Message");
    ping.SourceId = Json::textField(object, "SourceId");
    ping.TargetId = Json::textField(object, "TargetId");
    return ping;
}

WaitPing WaitPing::pong() const
{
    WaitPing answer = *this;
    answer.SourceId = TargetId;
    answer.TargetId = SourceId;
    answer.Status = quint8(Dmtp::Status::Success);
    return answer;
}

QByteArray WaitSetId::toJson() const
{
    return Json::CompactWriter()
        .text("OldId", OldId)
        .text("NewId", NewId)
        .text("Message", Message)
        .number("Sign", Sign)
        .number("Status", Status)
        .finish();
}

WaitSetId WaitSetId::fromJson(const QByteArray &body)
{
    const Json::Value object = Json::parseObject(body);
    WaitSetId setId;
    setId.OldId = Json::textField(object, "OldId");
    setId.NewId = Json::textField(object, "NewId");
    setId.Message = Json::textField(object, "Message");
    setId.Sign = signValue(Json::numberField(object, "Sign"));
    setId.Status = statusByte(Json::numberField(object, "Status"));
    return setId;
}

} // namespace Dmtp
