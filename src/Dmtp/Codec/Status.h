#pragma once

#include <QString>

namespace Dmtp {

// The status byte of answers, in the peer's declaration order.
enum class Status : quint8 {
    UnknownError = 0,
    Success = 1,
    Overtime = 2,
    Canceled = 3,
    Exception = 4,
    RoutingNotAllowed = 5,
    ChannelExisted = 11,
    RemoteRefuse = 12,
    ClientNotFind = 15,
    FileNotExists = 20,
    ResourceHandleNotFind = 24,
    HasUnFinished = 25,
    FileLengthTooLong = 26,
    LengthErrorWhenRead = 27,
};

// Handshake answers use their own two values.
constexpr quint8 HandshakeAccepted = 1;
constexpr quint8 HandshakeRefused = 2;

// The peer's fixed (Chinese) text for a status; {0} already filled with `detail`.
QString statusText(Status status, const QString &detail = QString());

enum class ResultCode : quint8 { Default = 0, Success, Error, Exception, Failure, Overtime, Canceled, Disposed };

QString resultCodeName(ResultCode code);

// The outcome of a transfer as the plug-ins see it.
struct Result {
    Dmtp::ResultCode ResultCode = Dmtp::ResultCode::Success;
    QString Message;

    static Result success();
    bool IsSuccess() const { return ResultCode == Dmtp::ResultCode::Success; }
    // "类型：Success，信息：操作成功。"
    QString toString() const;
};

} // namespace Dmtp
