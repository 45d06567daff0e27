#include "HostSession.h"

#include "Codec/ByteReader.h"
#include "Codec/CoreMessages.h"
#include "Codec/DotNetDateTime.h"
#include "Codec/ProtocolFlags.h"
#include "Codec/Status.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

using namespace Dmtp;

namespace {

void say(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString metadataText(const std::optional<Metadata> &metadata)
{
    QStringList parts;
    for (const auto &[k, v] : metadata.value_or(Metadata()))
        parts << k + QLatin1Char('=') + v;
    return parts.join(QLatin1Char(';'));
}

quint8 statusOfA(const Frame &f)
{
    ByteReader r(f.body);
    return RouterHeaderA::read(r).Status;
}

} // namespace

HostSession::HostSession(QTcpSocket *socket, QString id, HostOptions &options, IdHeld idHeld, QObject *parent)
    : QObject(parent), m_socket(socket), m_id(std::move(id)), m_options(options), m_idHeld(std::move(idHeld))
{
    m_socket->setParent(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &HostSession::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        say(QStringLiteral("CLOSED id=%1").arg(m_id));
        emit closed(this);
    });
    // Like the real host: a link that is not verified in time is shut.
    QTimer::singleShot(m_options.verifyTimeoutMs, this, [this] {
        if (!m_online && m_socket->state() == QAbstractSocket::ConnectedState) {
            say(QStringLiteral("VERIFY-TIMEOUT id=%1").arg(m_id));
            m_socket->disconnectFromHost();
        }
    });
}

void HostSession::send(quint16 flag, const QByteArray &body) { m_socket->write(encodeFrame(flag, body)); }

qint32 HostSession::expect(Answer answer)
{
    const qint32 sign = m_nextSign++;
    m_waiting.insert(sign, std::move(answer));
    return sign;
}

void HostSession::onReadyRead()
{
    m_reader.feed(m_socket->readAll());
    Frame frame;
    while (m_reader.next(frame))
        dispatch(frame);
    if (m_reader.failed()) {
        say(QStringLiteral("GARBAGE id=%1").arg(m_id));
        m_socket->abort();
    }
}

void HostSession::dispatch(const Frame &frame)
{
    try {
        switch (frame.flag) {
        case Flags::HandshakeRequest: {
            WaitVerify verify = WaitVerify::fromJson(frame.body);
            // Like the real service: an id in the request renames the session. When another
            // session holds that id the rename fails and the request gets no answer at all;
            // the verify time-out then ends a link that is not yet online.
            if (verify.Id && !verify.Id->isEmpty() && *verify.Id != m_id) {
                if (m_idHeld(this, *verify.Id)) {
                    say(QStringLiteral("HANDSHAKE-UNANSWERED id=%1 wanted=%2").arg(m_id, *verify.Id));
                    return;
                }
                say(QStringLiteral("RENAMED from=%1 to=%2").arg(m_id, *verify.Id));
                m_id = *verify.Id;
            }
            if (!m_options.pushBeforeVerify.isEmpty()) {
                const qsizetype bytes = smallPush(m_options.pushBeforeVerify, QFileInfo(m_options.pushBeforeVerify).fileName());
                text(100, "before the handshake");
                say(QStringLiteral("SENT-BEFORE-VERIFY bytes=%1").arg(bytes));
            }
            const bool accept = !m_options.refuseAll && verify.Token == m_options.token;
            if (accept) {
                verify.Id = m_id;
                verify.Status = HandshakeAccepted;
                verify.Message = QStringLiteral("操作成功。");
                m_online = true;
                if (!m_options.pushOnHandshake.isEmpty()) {
                    const QString file = m_options.pushOnHandshake;
                    QTimer::singleShot(1000, this, [this, file] { smallPush(file, QFileInfo(file).fileName()); });
                }
            } else {
                verify.Status = HandshakeRefused;
                verify.Message = statusText(Status::RemoteRefuse, QStringLiteral("Token不受理"));
            }
            say(QStringLiteral("HANDSHAKE id=%1 status=%2 token=%3 metadata=%4")
                    .arg(m_id)
                    .arg(verify.Status)
                    .arg(verify.Token.value_or(QString()), metadataText(verify.Metadata)));
            send(Flags::HandshakeResponse, verify.toJson());
            return;
        }
        case Flags::PingRequest: {
            const WaitPing ping = WaitPing::fromJson(frame.body);
            say(QStringLiteral("CLIENT-PING id=%1 sign=%2 source=%3").arg(m_id).arg(ping.Sign).arg(ping.SourceId.value_or(QString())));
            if (m_options.answerPings)
                send(Flags::PingResponse, ping.pong().toJson());
            return;
        }
        case Flags::PingResponse:
        case Flags::ResetIdResponse: {
            const qint32 sign = WaitPing::fromJson(frame.body).Sign;
            if (auto answer = m_waiting.take(sign))
                answer(frame);
            return;
        }
        default:
            break;
        }
        if (!Flags::isFileTransfer(frame.flag) || frame.flag % 2 == 0)
            return;
        qint32 sign = 0;
        if (frame.flag == Flags::PushFileSectionResponse || frame.flag == Flags::FinishedFileResourceInfoResponse ||
            frame.flag == Flags::PullFileSectionResponse) {
            ByteReader r(frame.body);
            sign = RouterHeaderB::read(r).Sign;
        } else {
            ByteReader r(frame.body);
            sign = RouterHeaderA::read(r).Sign;
        }
        if (auto answer = m_waiting.take(sign))
            answer(frame);
    } catch (const DecodeError &error) {
        say(QStringLiteral("BAD-PACKAGE id=%1 flag=%2 %3").arg(m_id).arg(frame.flag).arg(QString::fromUtf8(error.what())));
    }
}

void HostSession::ping()
{
    WaitPing ping;
    ping.SourceId = m_id;
    ping.Sign = expect([](const Frame &frame) {
        const WaitPing pong = WaitPing::fromJson(frame.body);
        say(QStringLiteral("PONG sign=%1 status=%2 target=%3").arg(pong.Sign).arg(pong.Status).arg(pong.TargetId.value_or(QString())));
    });
    send(Flags::PingRequest, ping.toJson());
}

void HostSession::text(quint16 flag, const QByteArray &body) { send(flag, body); }

void HostSession::close(const QString &reason)
{
    send(Flags::Close, reason.toUtf8());
    m_socket->disconnectFromHost();
}

void HostSession::drop() { m_socket->abort(); }

void HostSession::halfOpen()
{
    m_halfOpen = true;
    m_socket->disconnect(this);
    m_socket->abort();
    say(QStringLiteral("HALF-OPEN id=%1").arg(m_id));
}

void HostSession::raw(const QByteArray &bytes) { m_socket->write(bytes); }

void HostSession::setId(const QString &newId)
{
    WaitSetId setId;
    setId.OldId = m_id;
    setId.NewId = newId;
    setId.Sign = expect([this, newId](const Frame &frame) {
        const WaitSetId answer = WaitSetId::fromJson(frame.body);
        if (answer.Status == quint8(Status::Success))
            m_id = newId;
        say(QStringLiteral("SETID-RESULT status=%1").arg(answer.Status));
    });
    send(Flags::ResetIdRequest, setId.toJson());
}

RemoteFileInfo HostSession::fileInfo(const QString &file, qint64 length, const QString &name) const
{
    RemoteFileInfo info;
    const QDateTime time = file.isEmpty() ? QDateTime::currentDateTimeUtc() : QFileInfo(file).lastModified();
    info.LastWriteTime = info.LastAccessTime = info.CreationTime = DotNetDateTime::toBinaryLocal(time);
    info.Attributes = 0x20;
    info.FullName = QStringLiteral("D:\\Scans\\") + name;
    info.Name = name;
    info.Length = length;
    return info;
}

void HostSession::push(const QString &file, qint64 length, const QString &savePath, const QString &sentName)
{
    m_push = Push();
    m_push.file = file;
    m_push.length = file.isEmpty() ? length : QFileInfo(file).size();
    m_push.sectionSize = m_options.sectionSize;
    m_push.sections = qint32(m_push.length / m_push.sectionSize + 1);
    m_push.cutAfter = std::exchange(m_options.cutAfterSections, -1);
    m_push.stallAfter = std::exchange(m_options.stallAfterSections, -1);
    m_push.startedMs = QDateTime::currentMSecsSinceEpoch();
    if (file.isEmpty()) {
        m_push.pattern.resize(m_push.sectionSize);
        for (int i = 0; i < m_push.sectionSize; ++i)
            m_push.pattern[i] = char(i * 31 + 7);
    }

    FileTransferRouterPackage request;
    request.Header.SourceId = m_id;
    request.Path = savePath;
    request.ResourceHandle = 0x1234ABCD;
    request.FileSectionSize = m_push.sectionSize;
    const QString name = !sentName.isEmpty() ? sentName : file.isEmpty() ? QFileInfo(savePath).fileName() : QFileInfo(file).fileName();
    request.FileInfo = fileInfo(file, m_push.length, name);
    request.Header.Sign = expect([this](const Frame &frame) {
        const FileTransferRouterPackage answer = FileTransferRouterPackage::decode(frame.body);
        if (answer.Header.Status != quint8(Status::Success)) {
            say(QStringLiteral("PUSH-RESULT step=info status=%1 message=%2").arg(answer.Header.Status).arg(answer.Header.Message.value_or(QString())));
            return;
        }
        m_push.handle = answer.ResourceHandle;
        sendSection(0);
    });
    send(Flags::PushFileResourceInfoRequest, request.encode());
}

void HostSession::sendSection(qint32 index)
{
    if (index >= m_push.sections) {
        finishPush(quint8(ResultCode::Success));
        return;
    }
    if (m_push.cutAfter >= 0 && index >= m_push.cutAfter) {
        say(QStringLiteral("PUSH-CUT after=%1").arg(index));
        m_socket->abort();
        return;
    }
    if (m_push.stallAfter >= 0 && index >= m_push.stallAfter) {
        say(QStringLiteral("PUSH-STALLED after=%1").arg(index));
        return;
    }
    const qint64 offset = qint64(index) * m_push.sectionSize;
    const qint32 length = qint32(qMin<qint64>(m_push.length - offset, m_push.sectionSize));
    WaitFileSection section;
    section.Header.SourceId = m_id;
    section.FileSection = FileSection{FileSectionStatus::Transferring, m_push.handle, offset, length, index};
    if (m_push.file.isEmpty()) {
        section.Value = m_push.pattern.left(length);
    } else {
        QFile in(m_push.file);
        in.open(QIODevice::ReadOnly);
        in.seek(offset);
        section.Value = in.read(length);
    }
    section.Header.Sign = expect([this, index](const Frame &frame) {
        const WaitFileSection answer = WaitFileSection::decode(frame.body);
        if (answer.Header.Status != quint8(Status::Success)) {
            say(QStringLiteral("SECTION-FAILED index=%1 status=%2").arg(index).arg(answer.Header.Status));
            finishPush(quint8(ResultCode::Success));
            return;
        }
        sendSection(index + 1);
    });
    send(Flags::PushFileSectionRequest, section.encode());
}

void HostSession::finishPush(quint8 code)
{
    WaitFinishedPackage finished;
    finished.Header.SourceId = m_id;
    finished.ResourceHandle = m_push.handle;
    finished.Code = code;
    finished.Header.Sign = expect([this](const Frame &frame) {
        const WaitFinishedPackage answer = WaitFinishedPackage::decode(frame.body);
        const qint64 ms = QDateTime::currentMSecsSinceEpoch() - m_push.startedMs;
        say(QStringLiteral("PUSH-RESULT step=finish status=%1 bytes=%2 ms=%3 message=%4")
                .arg(answer.Header.Status)
                .arg(m_push.length)
                .arg(ms)
                .arg(answer.Header.Message.value_or(QString())));
    });
    send(Flags::FinishedFileResourceInfoRequest, finished.encode());
}

qsizetype HostSession::smallPush(const QString &file, const QString &savePath, const QString &sentName)
{
    QFile in(file);
    WaitSmallFilePackage request;
    request.Header.SourceId = m_id;
    request.Path = savePath;
    if (in.open(QIODevice::ReadOnly))
        request.Data = in.readAll();
    request.FileInfo = fileInfo(file, request.Data.value_or(QByteArray()).size(),
                                sentName.isEmpty() ? QFileInfo(file).fileName() : sentName);
    request.Header.Sign = expect([](const Frame &frame) {
        const WaitSmallFilePackage answer = WaitSmallFilePackage::decode(frame.body);
        say(QStringLiteral("SMALLPUSH-RESULT status=%1 path=%2").arg(answer.Header.Status).arg(answer.Path.value_or(QString())));
    });
    send(Flags::PushSmallFileRequest, request.encode());
    return request.Data.value_or(QByteArray()).size();
}

void HostSession::pull(const QString &path)
{
    FileTransferRouterPackage request;
    request.Header.SourceId = m_id;
    request.Path = path;
    request.ResourceHandle = 0;
    request.Header.Sign = expect([](const Frame &frame) {
        say(QStringLiteral("PULL-RESULT status=%1").arg(statusOfA(frame)));
    });
    send(Flags::PullFileResourceInfoRequest, request.encode());
}

void HostSession::smallPull(const QString &path)
{
    WaitSmallFilePackage request;
    request.Header.SourceId = m_id;
    request.Path = path;
    request.Header.Sign = expect([](const Frame &frame) {
        const WaitSmallFilePackage answer = WaitSmallFilePackage::decode(frame.body);
        say(QStringLiteral("SMALLPULL-RESULT status=%1 data=%2").arg(answer.Header.Status).arg(answer.Data ? "bytes" : "null"));
    });
    send(Flags::PullSmallFileRequest, request.encode());
}
