#include "Status.h"

namespace Dmtp {

QString statusText(Status status, const QString &detail)
{
    switch (status) {
    case Status::UnknownError: return QStringLiteral("未知错误");
    case Status::Success: return QStringLiteral("操作成功");
    case Status::Overtime: return QStringLiteral("操作超时");
    case Status::Canceled: return QStringLiteral("用户主动取消操作。");
    case Status::Exception: return QStringLiteral("发生异常，信息：%1。").arg(detail);
    case Status::RoutingNotAllowed: return QStringLiteral("不允许路由该包，信息：%1。").arg(detail);
    case Status::ChannelExisted: return QStringLiteral("Id为%1的通道已存在。").arg(detail);
    case Status::RemoteRefuse: return QStringLiteral("远程终端拒绝该操作，反馈信息：%1。").arg(detail);
    case Status::ClientNotFind: return QStringLiteral("没有找到Id为%1的客户端。").arg(detail);
    case Status::FileNotExists: return QStringLiteral("文件‘%1’不存在。").arg(detail);
    case Status::ResourceHandleNotFind: return QStringLiteral("资源句柄%1对应的资源没有找到，可能操作已超时。").arg(detail);
    case Status::HasUnFinished: return QStringLiteral("还有多个资源没有完成。");
    case Status::FileLengthTooLong: return QStringLiteral("文件长度太长。");
    case Status::LengthErrorWhenRead: return QStringLiteral("读取文件长度错误。");
    }
    return QStringLiteral("未知错误");
}

QString resultCodeName(ResultCode code)
{
    switch (code) {
    case ResultCode::Default: return QStringLiteral("Default");
    case ResultCode::Success: return QStringLiteral("Success");
    case ResultCode::Error: return QStringLiteral("Error");
    case ResultCode::Exception: return QStringLiteral("Exception");
    case ResultCode::Failure: return QStringLiteral("Failure");
    case ResultCode::Overtime: return QStringLiteral("Overtime");
    case ResultCode::Canceled: return QStringLiteral("Canceled");
    case ResultCode::Disposed: return QStringLiteral("Disposed");
    }
    return QString::number(int(code));
}

Result Result::success() { return {ResultCode::Success, QStringLiteral("操作成功。")}; }

QString Result::toString() const
{
    return QStringLiteral("类型：%1，信息：%2").arg(resultCodeName(ResultCode), Message);
}

} // namespace Dmtp
