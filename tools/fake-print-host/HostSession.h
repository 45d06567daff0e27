#pragma once

#include "Codec/FileTransferPackages.h"
#include "Codec/Frame.h"
#include "HostOptions.h"

#include <QHash>
#include <QObject>
#include <QTcpSocket>

#include <functional>
#include <memory>

// One accepted link, seen from the print host.
class HostSession : public QObject {
    Q_OBJECT
public:
    // Whether a session other than the asking one is registered under an id.
    using IdHeld = std::function<bool(const HostSession *asking, const QString &id)>;

    HostSession(QTcpSocket *socket, QString id, HostOptions &options, IdHeld idHeld, QObject *parent);

    QString id() const { return m_id; }
    bool online() const { return m_online && !m_halfOpen; }

    void ping();
    void text(quint16 flag, const QByteArray &body);
    void close(const QString &reason);
    void drop();
    // The client's connection ends, but the session stays registered under its id, as on a
    // host that has not yet noticed a link lost to sleep or a network change.
    void halfOpen();
    void raw(const QByteArray &bytes);
    void setId(const QString &newId);
    // Pushes `length` bytes read from `file` (or made up when `file` is empty). The file
    // info names the file `sentName`, or the file's own name when that is empty.
    void push(const QString &file, qint64 length, const QString &savePath, const QString &sentName = {});
    // Returns how many bytes of the file went out (0 when it could not be read).
    qsizetype smallPush(const QString &file, const QString &savePath, const QString &sentName = {});
    void pull(const QString &path);
    void smallPull(const QString &path);

signals:
    // FakeHost answers this by taking the session off its list and calling deleteLater, so do not
    // keep the pointer beyond it.
    void closed(HostSession *session);

private:
    using Answer = std::function<void(const Dmtp::Frame &)>;

    void onReadyRead();
    void dispatch(const Dmtp::Frame &frame);
    void send(quint16 flag, const QByteArray &body);
    qint32 expect(Answer answer);
    Dmtp::RemoteFileInfo fileInfo(const QString &file, qint64 length, const QString &name) const;
    void sendSection(qint32 index);
    void finishPush(quint8 code);

    QTcpSocket *m_socket;
    QString m_id;
    HostOptions &m_options;
    IdHeld m_idHeld;
    Dmtp::FrameReader m_reader;
    bool m_online = false;
    bool m_halfOpen = false;
    qint32 m_nextSign = 1;
    QHash<qint32, Answer> m_waiting;

    struct Push {
        QString file;
        QByteArray pattern;
        qint64 length = 0;
        qint32 sectionSize = 0;
        qint32 sections = 0;
        qint32 handle = 0;
        int cutAfter = -1;
        int stallAfter = -1;
        qint64 startedMs = 0;
    } m_push;
};
