#include "DmtpFileTransferFeature.h"

#include "Client/TcpDmtpClient.h"
#include "Codec/FileTransferPackages.h"
#include "Codec/ProtocolFlags.h"
#include "Codec/Status.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>

namespace Dmtp {

namespace {

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

NString messageOrNull(const QString &text) { return text.isEmpty() ? NString() : NString(text); }

QString fullPath(const QString &path) { return QFileInfo(path).absoluteFilePath(); }

QString refusalText(const QString &reason) { return statusText(Status::RemoteRefuse, reason); }

// Raises the "transferring" chain; a failing plug-in refuses the transfer with its text.
std::optional<QString> askPlugins(TcpDmtpClient &client, FileTransferringEventArgs &e)
{
    try {
        client.PluginManager().RaiseTransferring(client, e);
        return std::nullopt;
    } catch (const std::exception &error) {
        e.IsPermitOperation = false;
        return QString::fromUtf8(error.what());
    }
}

void tellPlugins(TcpDmtpClient &client, FileTransferredEventArgs &e)
{
    try {
        client.PluginManager().RaiseTransferred(client, e);
    } catch (const std::exception &error) {
        client.Logger().Error(QStringLiteral("a plug-in failed after a transfer: %1").arg(QString::fromUtf8(error.what())));
    }
}

std::atomic<int> openInProcess{0};

} // namespace

std::unique_ptr<DmtpFileTransferFeature::ProcessSlot> DmtpFileTransferFeature::ProcessSlot::tryTake()
{
    int open = openInProcess.load();
    do {
        if (open >= MaxOpenTransfersPerProcess)
            return nullptr;
    } while (!openInProcess.compare_exchange_weak(open, open + 1));
    return std::unique_ptr<ProcessSlot>(new ProcessSlot);
}

DmtpFileTransferFeature::ProcessSlot::~ProcessSlot() { --openInProcess; }

int DmtpFileTransferFeature::openTransfersInProcess() { return openInProcess.load(); }

DmtpFileTransferFeature::~DmtpFileTransferFeature()
{
    for (const auto &transfer : std::as_const(m_transfers))
        abandon(*transfer);
}

void DmtpFileTransferFeature::OnDmtpReceived(TcpDmtpClient &client, DmtpMessageEventArgs &e)
{
    if (!Flags::isFileTransfer(e.ProtocolFlag)) {
        e.InvokeNext();
        return;
    }
    e.Handled = true;
    try {
        if (const auto answer = handle(client, {e.ProtocolFlag, e.Body}))
            client.Send(answer->flag, answer->body);
    } catch (const DecodeError &error) {
        client.Logger().Warning(QStringLiteral("malformed file-transfer package on flag %1 dropped: %2")
                                    .arg(e.ProtocolFlag)
                                    .arg(QString::fromUtf8(error.what())));
    }
}

void DmtpFileTransferFeature::OnDmtpClosed(TcpDmtpClient &, ClosedEventArgs &e)
{
    // The host starts over on a new link; nothing of a cut transfer is kept.
    for (const auto &transfer : std::as_const(m_transfers))
        abandon(*transfer);
    m_transfers.clear();
    e.InvokeNext();
}

void DmtpFileTransferFeature::OnDmtpHandshaked(TcpDmtpClient &client, PluginEventArgs &e)
{
    if (!m_sweep) {
        m_sweep = new QTimer(client.ioContext());
        QObject::connect(m_sweep, &QTimer::timeout, m_sweep, [this] { forgetIdle(); });
        m_sweep->start(int(std::clamp<qint64>(m_idleTimeoutMs / 4, 10, 15'000)));
    }
    e.InvokeNext();
}

std::optional<Frame> DmtpFileTransferFeature::handle(TcpDmtpClient &client, const Frame &frame)
{
    forgetIdle();
    switch (frame.flag) {
    case Flags::PushFileResourceInfoRequest: return pushInfo(client, frame);
    case Flags::PushFileSectionRequest: return pushSection(frame);
    case Flags::FinishedFileResourceInfoRequest: return pushFinished(client, frame);
    case Flags::PushSmallFileRequest: return smallPush(client, frame);
    case Flags::PullFileResourceInfoRequest: return pullInfo(client, frame);
    case Flags::PullSmallFileRequest: return smallPull(client, frame);
    case Flags::PullFileSectionRequest: return pullSection(frame);
    default: return std::nullopt; // answers to requests this client never makes
    }
}

qint32 DmtpFileTransferFeature::newHandle() const
{
    qint32 handle = 0;
    do
        handle = qint32(QRandomGenerator::global()->generate() & 0x7fffffff);
    while (handle == 0 || m_transfers.contains(handle));
    return handle;
}

void DmtpFileTransferFeature::abandon(Transfer &transfer)
{
    if (transfer.file) {
        transfer.file->close();
        transfer.file->remove();
        transfer.file.reset();
    }
}

void DmtpFileTransferFeature::forgetIdle()
{
    const qint64 now = nowMs();
    for (auto it = m_transfers.begin(); it != m_transfers.end();) {
        if (now - it.value()->lastActiveMs >= m_idleTimeoutMs) {
            abandon(*it.value());
            it = m_transfers.erase(it);
        } else {
            ++it;
        }
    }
}

Frame DmtpFileTransferFeature::pushInfo(TcpDmtpClient &client, const Frame &frame)
{
    FileTransferRouterPackage request = FileTransferRouterPackage::decode(frame.body);
    FileTransferRouterPackage answer = request;
    const auto reply = [&](Status status, const QString &message) {
        answer.Header = request.Header.answer(quint8(status), messageOrNull(message));
        return Frame{Flags::PushFileResourceInfoResponse, answer.encode()};
    };
    if (!request.FileInfo || request.FileInfo->Length < 0 || request.FileSectionSize <= 0 ||
        request.FileSectionSize > MaxBodySize || request.ContinuationIndex < 0)
        return reply(Status::Exception, statusText(Status::Exception, QStringLiteral("bad push request")));
    const qint64 sections = request.FileInfo->Length / request.FileSectionSize + 1;
    if (sections > INT32_MAX)
        return reply(Status::Exception, statusText(Status::FileLengthTooLong));
    // Checked before the plug-ins choose a name, so a refused push leaves nothing behind.
    std::unique_ptr<ProcessSlot> slot = m_transfers.size() < MaxOpenTransfersPerLink ? ProcessSlot::tryTake() : nullptr;
    if (!slot) {
        client.Logger().Warning(QStringLiteral("push refused: too many transfers open"));
        return reply(Status::Exception, statusText(Status::Exception, QStringLiteral("too many transfers open")));
    }

    FileTransferringEventArgs ask;
    ask.TransferType = TransferType::Push;
    ask.Metadata = request.Metadata.value_or(Metadata());
    ask.FileInfo = request.FileInfo;
    ask.SavePath = request.Path.value_or(QString());
    if (const auto failure = askPlugins(client, ask))
        return reply(Status::Exception, *failure);
    if (!ask.IsPermitOperation || ask.SavePath.isEmpty())
        return reply(Status::RemoteRefuse, ask.Message);

    auto transfer = std::make_shared<Transfer>();
    transfer->savePath = fullPath(ask.SavePath);
    transfer->info = *request.FileInfo;
    transfer->sectionSize = request.FileSectionSize;
    transfer->slot = std::move(slot);
    transfer->lastActiveMs = nowMs();
    transfer->reservation = ask.Reservation;
    transfer->file = std::make_unique<QFile>(transfer->savePath + TempSuffix);
    QDir().mkpath(QFileInfo(transfer->savePath).absolutePath());
    // A fresh transfer starts from an empty file, so stale bytes of an earlier try never count.
    const bool resume = request.ContinuationIndex > 0;
    if (!transfer->file->open(resume ? QIODevice::ReadWrite : QIODevice::ReadWrite | QIODevice::Truncate))
        return reply(Status::Exception, statusText(Status::Exception, transfer->file->errorString()));

    QString message;
    qint32 resumeFrom = 0;
    if (resume) {
        const qint64 needed = qint64(request.ContinuationIndex) * request.FileSectionSize;
        if (transfer->file->size() >= needed && request.ContinuationIndex <= sections)
            resumeFrom = request.ContinuationIndex;
        else
            message = QStringLiteral("续传文件长度错误");
    }
    transfer->sections = SectionTracker(qint32(sections), resumeFrom);
    const qint32 handle = newHandle();
    m_transfers.insert(handle, transfer);
    answer.ResourceHandle = handle;
    return reply(Status::Success, message);
}

Frame DmtpFileTransferFeature::pushSection(const Frame &frame)
{
    const WaitFileSection request = WaitFileSection::decode(frame.body);
    WaitFileSection answer;
    answer.FileSection = request.FileSection;
    const auto reply = [&](Status status, const QString &message, FileSectionStatus sectionStatus) {
        answer.Header = request.Header.answer(quint8(status), messageOrNull(message));
        if (answer.FileSection)
            answer.FileSection->Status = sectionStatus;
        return Frame{Flags::PushFileSectionResponse, answer.encode()};
    };
    if (!request.FileSection)
        return reply(Status::Exception, statusText(Status::Exception, QStringLiteral("no section")), FileSectionStatus::Fail);
    const FileSection &section = *request.FileSection;
    const auto found = m_transfers.constFind(section.ResourceHandle);
    if (found == m_transfers.constEnd())
        return reply(Status::ResourceHandleNotFind, statusText(Status::ResourceHandleNotFind, QString::number(section.ResourceHandle)),
                     section.Status);
    Transfer &transfer = **found;
    transfer.lastActiveMs = nowMs();

    const qint64 offset = qint64(section.Index) * transfer.sectionSize;
    const qint64 expectedLength = qMin<qint64>(transfer.info.Length - offset, transfer.sectionSize);
    const qsizetype dataLength = request.Value ? request.Value->size() : -1;
    if (!transfer.sections.isValid(section.Index) || section.Offset != offset ||
        section.Length != expectedLength || dataLength != expectedLength)
        return reply(Status::Exception, statusText(Status::Exception, QStringLiteral("section does not match the file")),
                     FileSectionStatus::Fail);

    if (!transfer.file->seek(offset) || transfer.file->write(*request.Value) != dataLength || !transfer.file->flush())
        return reply(Status::Exception, statusText(Status::Exception, transfer.file->errorString()), FileSectionStatus::Fail);
    transfer.sections.markWritten(section.Index);
    return reply(Status::Success, QString(), FileSectionStatus::Finished);
}

Frame DmtpFileTransferFeature::pushFinished(TcpDmtpClient &client, const Frame &frame)
{
    const WaitFinishedPackage request = WaitFinishedPackage::decode(frame.body);
    WaitFinishedPackage answer = request;
    const auto reply = [&](Status status, const QString &message) {
        answer.Header = request.Header.answer(quint8(status), messageOrNull(message));
        return Frame{Flags::FinishedFileResourceInfoResponse, answer.encode()};
    };

    FileTransferredEventArgs told;
    told.Metadata = request.Metadata.value_or(Metadata());
    const auto found = m_transfers.find(request.ResourceHandle);
    if (found == m_transfers.end()) {
        told.TransferType = TransferType::Pull;
        told.Result = {ResultCode::Failure, statusText(Status::ResourceHandleNotFind, QString::number(request.ResourceHandle))};
        tellPlugins(client, told);
        return reply(Status::ResourceHandleNotFind, told.Result.Message);
    }
    const std::shared_ptr<Transfer> transfer = found.value();
    m_transfers.erase(found);
    told.TransferType = TransferType::Push;
    told.FileInfo = transfer->info;
    told.SavePath = transfer->savePath;

    Status status = Status::Success;
    if (!transfer->sections.complete()) {
        status = Status::HasUnFinished;
        told.Result = {ResultCode::Failure, statusText(Status::HasUnFinished)};
    } else if (transfer->file->size() != transfer->info.Length) {
        status = Status::Exception;
        told.Result = {ResultCode::Failure, QStringLiteral("文件长度不一致。")};
    } else {
        transfer->file->close();
        // QFile::rename never replaces an existing file.
        if (!transfer->file->rename(transfer->savePath)) {
            status = Status::Exception;
            told.Result = {ResultCode::Exception, statusText(Status::Exception, transfer->file->errorString())};
        } else if (request.Code == quint8(ResultCode::Canceled)) {
            told.Result = {ResultCode::Canceled, QStringLiteral("操作已被取消。")};
        } else {
            told.Result = Result::success();
        }
    }
    if (status != Status::Success)
        abandon(*transfer);
    transfer->file.reset();
    // The host waits for this answer, so the plug-ins hear of the file before it does.
    tellPlugins(client, told);
    return reply(status, status == Status::Success ? QString() : told.Result.Message);
}

std::optional<Frame> DmtpFileTransferFeature::smallPush(TcpDmtpClient &client, const Frame &frame)
{
    const WaitSmallFilePackage request = WaitSmallFilePackage::decode(frame.body);
    WaitSmallFilePackage answer;
    answer.Metadata = request.Metadata;

    FileTransferringEventArgs ask;
    ask.TransferType = TransferType::SmallPush;
    ask.Metadata = request.Metadata.value_or(Metadata());
    ask.FileInfo = request.FileInfo;
    ask.SavePath = request.Path.value_or(QString());

    FileTransferredEventArgs told;
    told.TransferType = TransferType::SmallPush;
    told.Metadata = ask.Metadata;
    told.FileInfo = request.FileInfo;

    Status status = Status::Success;
    QString message;
    if (const auto failure = askPlugins(client, ask)) {
        status = Status::Exception;
        message = *failure;
        told.Result = {ResultCode::Exception, *failure};
    } else if (!ask.IsPermitOperation || ask.SavePath.isEmpty()) {
        status = Status::RemoteRefuse;
        message = ask.Message;
        told.Result = {ResultCode::Error, refusalText(ask.Message)};
    }
    const QString path = fullPath(ask.SavePath.isEmpty() ? request.Path.value_or(QString()) : ask.SavePath);
    told.SavePath = path;

    if (status == Status::Success) {
        // Written aside and renamed, like a large push: a short or failed write never
        // shows up under the final name.
        QFile temp(path + TempSuffix);
        const QByteArray data = request.Data.value_or(QByteArray());
        const bool written = temp.open(QIODevice::WriteOnly | QIODevice::Truncate) && temp.write(data) == data.size() &&
                             temp.flush() && (temp.close(), temp.error() == QFileDevice::NoError);
        if (!written || !temp.rename(path)) {
            status = Status::Exception;
            message = statusText(Status::Exception, temp.errorString());
            told.Result = {ResultCode::Exception, message};
            temp.remove();
        } else {
            told.Result = Result::success();
        }
    }
    answer.Header = request.Header.answer(quint8(status), messageOrNull(message));
    answer.Path = path;
    Frame reply{Flags::PushSmallFileResponse, answer.encode()};
    // The answer goes first here; the plug-ins hear of the file right after.
    client.Send(reply.flag, reply.body);
    tellPlugins(client, told);
    return std::nullopt;
}

Frame DmtpFileTransferFeature::pullInfo(TcpDmtpClient &client, const Frame &frame)
{
    FileTransferRouterPackage request = FileTransferRouterPackage::decode(frame.body);
    FileTransferringEventArgs ask;
    ask.TransferType = TransferType::Pull;
    ask.Metadata = request.Metadata.value_or(Metadata());
    ask.ResourcePath = request.Path.value_or(QString());
    askPlugins(client, ask);
    // No file of this computer is ever offered, whatever a plug-in said.
    request.Header = request.Header.answer(quint8(Status::RemoteRefuse), messageOrNull(ask.Message));
    return {Flags::PullFileResourceInfoResponse, request.encode()};
}

std::optional<Frame> DmtpFileTransferFeature::smallPull(TcpDmtpClient &client, const Frame &frame)
{
    WaitSmallFilePackage request = WaitSmallFilePackage::decode(frame.body);
    FileTransferringEventArgs ask;
    ask.TransferType = TransferType::SmallPull;
    ask.Metadata = request.Metadata.value_or(Metadata());
    ask.ResourcePath = request.Path.value_or(QString());
    askPlugins(client, ask);
    const QString path = fullPath(ask.ResourcePath);
    WaitSmallFilePackage answer = request;
    answer.Header = request.Header.answer(quint8(Status::RemoteRefuse), messageOrNull(ask.Message));
    answer.Path = path;
    client.Send(Flags::PullSmallFileResponse, answer.encode());

    FileTransferredEventArgs told;
    told.TransferType = TransferType::SmallPull;
    told.Metadata = ask.Metadata;
    told.ResourcePath = path;
    told.Result = {ResultCode::Error, refusalText(ask.Message)};
    tellPlugins(client, told);
    return std::nullopt;
}

Frame DmtpFileTransferFeature::pullSection(const Frame &frame)
{
    const WaitFileSection request = WaitFileSection::decode(frame.body);
    WaitFileSection answer;
    answer.FileSection = request.FileSection;
    const qint32 handle = request.FileSection ? request.FileSection->ResourceHandle : 0;
    answer.Header = request.Header.answer(quint8(Status::ResourceHandleNotFind),
                                          statusText(Status::ResourceHandleNotFind, QString::number(handle)));
    return {Flags::PullFileSectionResponse, answer.encode()};
}

} // namespace Dmtp
