#pragma once

#include "Client/DmtpPlugin.h"
#include "Logging/DmtpLogger.h"

#include <QObject>
#include <QString>

#include <memory>

// The scan-file plug-in of every print-host link: accepts each pushed file into the scan
// folder under its bare name (never over an earlier scan), refuses every pull, writes a line
// per step to the link's own log, and tells its listeners when a scan has arrived.
// Runs on the link's I/O thread.
class MyFilePlugin : public QObject,
                     public Dmtp::DmtpPlugin,
                     public Dmtp::IDmtpFileTransferringPlugin,
                     public Dmtp::IDmtpFileTransferredPlugin,
                     public Dmtp::IDmtpRoutingPlugin {
    Q_OBJECT
public:
    // The key under which the plug-in raises its file-received event.
    static inline const QString Key = QStringLiteral("MyFilePlugin");

    explicit MyFilePlugin(std::shared_ptr<Dmtp::DmtpLogger> logger, QString scanFolder = defaultScanFolder());

    // Documents/TamSel.
    static QString defaultScanFolder();
    QString scanFolder() const { return m_scanFolder; }

    void Loaded(Dmtp::DmtpPluginManager &manager) override { m_manager = &manager; }
    void OnDmtpFileTransferring(Dmtp::TcpDmtpClient &client, Dmtp::FileTransferringEventArgs &e) override;
    void OnDmtpFileTransferred(Dmtp::TcpDmtpClient &client, Dmtp::FileTransferredEventArgs &e) override;
    void OnDmtpRouting(Dmtp::TcpDmtpClient &client, Dmtp::PackageRouterEventArgs &e) override;

Q_SIGNALS:
    // "文件传输完成" when a pushed file has arrived whole.
    void OnLog(const QString &message);

private:
    std::shared_ptr<Dmtp::DmtpLogger> m_logger;
    QString m_scanFolder;
    Dmtp::DmtpPluginManager *m_manager = nullptr;
};
