#include "HttpExchange.h"
#include "OnePassUpload.h"
#include "Platform.h"

#include <QHostAddress>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QTimer>

#include <QCoroNetworkReply>

namespace HttpExchange {
namespace {

// The system's proxy settings, except for loopback, which is never proxied.
class SystemProxyFactory : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString host = query.peerHostName();
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback())
            return {QNetworkProxy::NoProxy};
        return systemProxyForQuery(query);
    }
};

// Marks a request whose body may be read only once (Delivery::AtMostOnce).
const auto AtMostOnceAttribute = static_cast<QNetworkRequest::Attribute>(QNetworkRequest::User + 1);

// Every upload, whichever of Qt's calls made it (a byte array, a device, a multipart form),
// passes through createRequest: there a marked request's body is put behind a one-pass reader.
class ServiceClient final : public QNetworkAccessManager {
protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *body) override
    {
        if (!body || !request.attribute(AtMostOnceAttribute).toBool())
            return QNetworkAccessManager::createRequest(operation, request, body);
        auto *onePass = new OnePassUpload(body);
        QNetworkReply *reply = QNetworkAccessManager::createRequest(operation, request, onePass);
        onePass->setParent(reply);
        // Each answer (a 307 or 308 among them, after which Qt sends the body again) grants a rewind.
        connect(reply, &QNetworkReply::metaDataChanged, onePass, &OnePassUpload::answerArrived);
        return reply;
    }
};

void mark(QNetworkRequest &request, Delivery delivery)
{
    if (delivery == Delivery::AtMostOnce)
        request.setAttribute(AtMostOnceAttribute, true);
}

struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// With an answer's status in hand, Qt still reports an error for most 4xx/5xx statuses; those
// mirror the status and the body is the answer. What breaks the exchange itself is a
// connection-level error (below 100: closed early, aborted, TLS), a broken HTTP stream, or a
// body that had to be sent again but may be sent only once (a redirect's answer may be in hand
// then, but not the service's).
bool brokeTheExchange(QNetworkReply::NetworkError error)
{
    return (error > QNetworkReply::NoError && error < 100) || error == QNetworkReply::ProtocolFailure ||
           error == QNetworkReply::ContentReSendError;
}

QByteArray bodyAsUtf8(QNetworkReply &reply, QByteArray bytes)
{
    const QString contentType = reply.header(QNetworkRequest::ContentTypeHeader).toString();
    const qsizetype at = contentType.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    if (at < 0)
        return bytes;
    QString charset = contentType.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed();
    charset.remove(QLatin1Char('"'));
    QStringDecoder decoder(charset.toLatin1().constData());
    if (!decoder.isValid()) {
        const auto decoded = Platform::decodeToUtf8(charset.toStdString(), bytes.toStdString());
        return decoded ? QByteArray::fromStdString(*decoded) : bytes;
    }
    if (decoder.name() == QLatin1String("UTF-8"))
        return bytes;
    return QString(decoder.decode(bytes)).toUtf8();
}

// Waits for the reply to finish under the whole-request time-out and the size bound.
QCoro::Task<QByteArray> finish(ReplyPtr reply)
{
    const Limits bounds = limits();
    bool timedOut = false;
    bool tooLarge = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&timedOut, r = reply.get()] {
        timedOut = true;
        r->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [&tooLarge, r = reply.get(), max = bounds.maxAnswerBytes](qint64 received, qint64 total) {
                         if (!tooLarge && (received > max || total > max)) {
                             tooLarge = true;
                             r->abort();
                         }
                     });
    deadline.start(bounds.requestTimeout);

    if (!reply->isFinished())
        co_await qCoro(reply.get()).waitForFinished();
    deadline.stop();

    if (timedOut)
        throw ExchangeError("The request timed out after " + std::to_string(bounds.requestTimeout.count()) + " ms");
    if (tooLarge)
        throw ExchangeError("The answer is larger than " + std::to_string(bounds.maxAnswerBytes) + " bytes");
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (!answered || brokeTheExchange(reply->error()))
        throw ExchangeError("The request failed: " + reply->errorString().toStdString());
    co_return bodyAsUtf8(*reply, reply->readAll());
}

} // namespace

Limits &limits()
{
    static Limits values;
    return values;
}

QNetworkAccessManager &client()
{
    // Never deleted: it lives as long as the process, like the connections and cookies it keeps.
    static QNetworkAccessManager *const manager = [] {
        auto *m = new ServiceClient;
        m->setProxyFactory(new SystemProxyFactory);
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return m;
    }();
    return *manager;
}

QCoro::Task<QByteArray> send(QNetworkRequest request, QByteArray verb, QByteArray body, Delivery delivery)
{
    mark(request, delivery);
    ReplyPtr reply(verb == "GET" ? client().get(request) : client().sendCustomRequest(request, verb, body));
    co_return co_await finish(std::move(reply));
}

QCoro::Task<QByteArray> send(QNetworkRequest request, std::unique_ptr<QHttpMultiPart> form, Delivery delivery)
{
    mark(request, delivery);
    ReplyPtr reply(client().post(request, form.get()));
    form.release()->setParent(reply.get());
    co_return co_await finish(std::move(reply));
}

} // namespace HttpExchange
