#include "MyFilePlugin.h"

#include "Client/DmtpPluginManager.h"
#include "FileReceivedPluginEventArgs.h"
#include "FileTransfer/DmtpFileTransferFeature.h"
#include "Platform.h"
#include "ScanFileNames.h"
#include "ScanNameReservations.h"

#include <QDir>
#include <QFileInfo>

#include <iostream>

using Dmtp::TransferType;

namespace {

bool isPull(TransferType type) { return type == TransferType::Pull || type == TransferType::SmallPull; }

QString sentName(const std::optional<Dmtp::RemoteFileInfo> &info)
{
    return info ? info->Name.value_or(QString()) : QString();
}

} // namespace

MyFilePlugin::MyFilePlugin(std::shared_ptr<Dmtp::DmtpLogger> logger, QString scanFolder)
    : m_logger(std::move(logger)), m_scanFolder(std::move(scanFolder))
{
}

QString MyFilePlugin::defaultScanFolder()
{
    return QDir(QString::fromStdString(Platform::knownFolderPath(Platform::KnownFolder::Documents)))
        .filePath(QStringLiteral("TamSel"));
}

void MyFilePlugin::OnDmtpFileTransferring(Dmtp::TcpDmtpClient &, Dmtp::FileTransferringEventArgs &e)
{
    // The host's texts, one line each whatever they hold.
    for (const auto &[key, value] : e.Metadata)
        std::cout << "Key=" << Dmtp::escapeControls(key).toStdString() << ",Value=" << Dmtp::escapeControls(value).toStdString()
                  << std::endl;

    const QString kind = Dmtp::transferTypeName(e.TransferType);
    if (isPull(e.TransferType)) {
        m_logger->Info(QStringLiteral("请求Pull文件，类型=%1，文件名=%2").arg(kind, e.ResourcePath));
        e.IsPermitOperation = false; // no file of this computer is offered to a print host
    } else {
        m_logger->Info(QStringLiteral("请求Push文件，类型=%1，文件名=%2").arg(kind, sentName(e.FileInfo)));
        const QString bare = ScanFileNames::bareName(sentName(e.FileInfo));
        if (bare.isEmpty()) {
            e.IsPermitOperation = false;
        } else {
            if (!QDir().mkpath(m_scanFolder))
                throw std::runtime_error("the scan folder cannot be made");
            // The check looks at the very paths the transfer will open: the file and its temporary.
            auto reserved = ScanNameReservations::reserveFree(QFileInfo(m_scanFolder).absoluteFilePath(), bare, [](const QString &path) {
                return QFileInfo::exists(path) || QFileInfo::exists(path + Dmtp::DmtpFileTransferFeature::TempSuffix);
            });
            e.SavePath = reserved.path;
            e.Reservation = std::move(reserved.hold);
            // Belt and braces: whatever the name held, the file lands in the scan folder itself.
            e.IsPermitOperation = QFileInfo(e.SavePath).absolutePath() == QFileInfo(m_scanFolder).absoluteFilePath();
        }
    }
    e.InvokeNext();
}

void MyFilePlugin::OnDmtpFileTransferred(Dmtp::TcpDmtpClient &, Dmtp::FileTransferredEventArgs &e)
{
    const QString kind = Dmtp::transferTypeName(e.TransferType);
    if (isPull(e.TransferType)) {
        m_logger->Info(QStringLiteral("结束Pull文件，类型=%1，文件名=%2，结果=%3").arg(kind, e.ResourcePath, e.Result.toString()));
    } else {
        const QString name = sentName(e.FileInfo);
        m_logger->Info(QStringLiteral("结束Push文件，类型=%1，文件名=%2，结果=%3").arg(kind, name, e.Result.toString()));
        if (e.Result.IsSuccess()) {
            emit OnLog(QStringLiteral("文件传输完成"));
            FileReceivedPluginEventArgs received;
            received.FileName = name;
            if (m_manager)
                m_manager->Raise(Key, this, received);
        }
    }
    e.InvokeNext();
}

void MyFilePlugin::OnDmtpRouting(Dmtp::TcpDmtpClient &, Dmtp::PackageRouterEventArgs &e)
{
    e.IsPermitOperation = true;
    m_logger->Info(QStringLiteral("路由类型：%1").arg(e.RouteType));
    e.InvokeNext();
}
