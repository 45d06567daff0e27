#pragma once

#include "Client/DmtpHeartbeatPlugin.h"
#include "Client/DmtpReconnectionPlugin.h"
#include "Client/TcpDmtpClient.h"
#include "FakeHostProcess.h"
#include "FileTransfer/DmtpFileTransferFeature.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// Saves every pushed file under its bare name in one folder and keeps what it was told.
class SaveToFolderPlugin : public Dmtp::DmtpPlugin,
                           public Dmtp::IDmtpFileTransferringPlugin,
                           public Dmtp::IDmtpFileTransferredPlugin {
public:
    explicit SaveToFolderPlugin(QString folder) : m_folder(std::move(folder)) {}

    void OnDmtpFileTransferring(Dmtp::TcpDmtpClient &, Dmtp::FileTransferringEventArgs &e) override
    {
        if (e.TransferType == Dmtp::TransferType::Push || e.TransferType == Dmtp::TransferType::SmallPush) {
            e.IsPermitOperation = true;
            // The bare name without QRegularExpression: this runs on the DMTP I/O thread (see
            // DmtpLogger.cpp, sortKey).
            e.SavePath = QDir(m_folder).filePath(e.SavePath.mid(std::max(e.SavePath.lastIndexOf(QLatin1Char('/')), e.SavePath.lastIndexOf(QLatin1Char('\\'))) + 1));
            e.Reservation = std::make_shared<int>(0);
            QMutexLocker lock(&m_mutex);
            m_lastReservation = e.Reservation;
        }
        e.InvokeNext();
    }

    void OnDmtpFileTransferred(Dmtp::TcpDmtpClient &, Dmtp::FileTransferredEventArgs &e) override
    {
        QMutexLocker lock(&m_mutex);
        // FileInfo can be null and its name absent; either way an empty name is recorded.
        m_results.append({e.TransferType, e.Result.ResultCode, e.FileInfo ? e.FileInfo->Name.value_or(QString()) : QString()});
        e.InvokeNext();
    }

    struct Told {
        Dmtp::TransferType type;
        Dmtp::ResultCode code;
        QString name;
    };
    // Whether the hold given with the latest push is still kept by its transfer.
    bool reservationHeld()
    {
        QMutexLocker lock(&m_mutex);
        return !m_lastReservation.expired();
    }
    QList<Told> results()
    {
        QMutexLocker lock(&m_mutex);
        return m_results;
    }

private:
    QString m_folder;
    QMutex m_mutex;
    QList<Told> m_results;
    std::weak_ptr<void> m_lastReservation;
};

struct ClientOptions {
    QString token = QStringLiteral("abcd");
    QString id = QString(); // none: the host assigns one
    int heartbeatTickMs = 200;
    int heartbeatPingTimeoutMs = 300;
    int pollMs = 300;
    bool reconnection = true;
    qint64 idleTransferMs = Dmtp::DmtpFileTransferFeature::HandleIdleTimeoutMs;
};

// A client with the plug-ins of the application, at test speed.
class ClientFixture : public ::testing::Test {
protected:
    std::unique_ptr<Dmtp::TcpDmtpClient> makeClient(const QString &hostAndPort, ClientOptions options = {})
    {
        auto client = std::make_unique<Dmtp::TcpDmtpClient>();
        Dmtp::DmtpConfig config;
        config.SetRemoteIPHost(hostAndPort)
            .SetVerifyToken(options.token)
            .SetId(options.id)
            .SetMetadata({{"lrrt", "a"}, {"UserId", "1001"}, {"UserName", QStringLiteral("张三")}})
            .ConfigurePlugins([this, options](Dmtp::DmtpPluginManager &plugins) {
                feature = plugins.Add<Dmtp::DmtpFileTransferFeature>(options.idleTransferMs);
                saver = plugins.Add<SaveToFolderPlugin>(folder.path());
                plugins.AddReceived([this](Dmtp::TcpDmtpClient &, Dmtp::DmtpMessageEventArgs &e) {
                    QMutexLocker lock(&mutex);
                    texts.append({e.ProtocolFlag, QString::fromUtf8(e.Body)});
                    e.InvokeNext();
                });
                heartbeat = plugins.Add<Dmtp::DmtpHeartbeatPlugin>(options.heartbeatTickMs, 3, options.heartbeatPingTimeoutMs);
                if (options.reconnection)
                    reconnection = plugins.Add<Dmtp::DmtpReconnectionPlugin>();
            });
        client->Setup(std::move(config));
        if (reconnection)
            reconnection->UsePolling(options.pollMs);
        return client;
    }

    static Dmtp::ConnectResult connect(Dmtp::TcpDmtpClient &client, int timeoutMs = 10000)
    {
        QFuture<Dmtp::ConnectResult> future = client.ConnectAsync(timeoutMs);
        EXPECT_TRUE(TestSupport::runUntil([&] { return future.isFinished(); }, timeoutMs + 2000));
        return future.isFinished() ? future.result() : Dmtp::ConnectResult{Dmtp::ConnectResult::Kind::Failed, "no result"};
    }

    // Unlike connect, a wait that runs out is not a test failure here; it counts as no answer and
    // gives false.
    static bool ping(Dmtp::TcpDmtpClient &client, int timeoutMs)
    {
        QFuture<bool> future = client.PingAsync(timeoutMs);
        TestSupport::runUntil([&] { return future.isFinished(); }, timeoutMs + 2000);
        return future.isFinished() && future.result();
    }

    QList<QPair<quint16, QString>> receivedTexts()
    {
        QMutexLocker lock(&mutex);
        return texts;
    }

    // Hidden files are listed too, so a leftover whose name starts with a dot is noticed.
    QStringList folderEntries() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir folder;
    std::shared_ptr<Dmtp::DmtpFileTransferFeature> feature;
    std::shared_ptr<SaveToFolderPlugin> saver;
    std::shared_ptr<Dmtp::DmtpHeartbeatPlugin> heartbeat;
    std::shared_ptr<Dmtp::DmtpReconnectionPlugin> reconnection;
    QMutex mutex;
    QList<QPair<quint16, QString>> texts;
};
