#pragma once

#include "Client/DmtpPlugin.h"
#include "Codec/Frame.h"
#include "SectionTracker.h"

#include <QFile>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace Dmtp {

// The receiving side of file transfer. A host may push files (large, in sections, or small,
// in one package); pulls of this computer's files are always refused. Every push is written
// to "<save path>.dmtpfile" and renamed to the save path only when it arrived whole, and a
// rename never replaces an existing file.
class DmtpFileTransferFeature : public DmtpPlugin,
                                public IDmtpReceivedPlugin,
                                public IDmtpClosedPlugin,
                                public IDmtpHandshakedPlugin {
public:
    static constexpr qint64 HandleIdleTimeoutMs = 60'000;
    // Large pushes open at once, on one link and in the whole process; further ones are
    // refused, so a host cannot take every file handle or fill the folder with temporaries.
    static constexpr int MaxOpenTransfersPerLink = 4;
    static constexpr int MaxOpenTransfersPerProcess = 16;
    static inline const QString TempSuffix = QStringLiteral(".dmtpfile");

    explicit DmtpFileTransferFeature(qint64 idleTimeoutMs = HandleIdleTimeoutMs) : m_idleTimeoutMs(idleTimeoutMs) {}
    ~DmtpFileTransferFeature() override;

    void OnDmtpReceived(TcpDmtpClient &client, DmtpMessageEventArgs &e) override;
    void OnDmtpClosed(TcpDmtpClient &client, ClosedEventArgs &e) override;
    // Starts the sweep that forgets idle transfers even when no further request comes.
    void OnDmtpHandshaked(TcpDmtpClient &client, PluginEventArgs &e) override;

    // Handles a file-transfer frame and gives the answer to send, if any. Used by the
    // plug-in point above; callable on its own for tests.
    std::optional<Frame> handle(TcpDmtpClient &client, const Frame &frame);

    int openTransfers() const { return int(m_transfers.size()); }
    static int openTransfersInProcess();

private:
    // One of the process's open-transfer places, given back when the transfer goes.
    class ProcessSlot {
    public:
        static std::unique_ptr<ProcessSlot> tryTake();
        ~ProcessSlot();
        ProcessSlot(const ProcessSlot &) = delete;
        ProcessSlot &operator=(const ProcessSlot &) = delete;

    private:
        ProcessSlot() = default;
    };

    struct Transfer {
        QString savePath;
        std::unique_ptr<QFile> file;
        RemoteFileInfo info;
        qint32 sectionSize = 0;
        SectionTracker sections;
        std::unique_ptr<ProcessSlot> slot;
        qint64 lastActiveMs = 0;
        std::shared_ptr<void> reservation; // the plug-ins' hold on the save path
    };

    Frame pushInfo(TcpDmtpClient &client, const Frame &frame);
    Frame pushSection(const Frame &frame);
    Frame pushFinished(TcpDmtpClient &client, const Frame &frame);
    std::optional<Frame> smallPush(TcpDmtpClient &client, const Frame &frame);
    Frame pullInfo(TcpDmtpClient &client, const Frame &frame);
    std::optional<Frame> smallPull(TcpDmtpClient &client, const Frame &frame);
    Frame pullSection(const Frame &frame);

    void forgetIdle();
    void abandon(Transfer &transfer);
    qint32 newHandle() const;

    qint64 m_idleTimeoutMs;
    QPointer<QTimer> m_sweep;
    QHash<qint32, std::shared_ptr<Transfer>> m_transfers;
};

} // namespace Dmtp
