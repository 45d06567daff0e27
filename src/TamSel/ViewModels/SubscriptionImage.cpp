#include "SubscriptionImage.h"

#include "API.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <memory>
#include <stdexcept>

QUrl HttpSubscriptionImage::defaultUrl()
{
    const QUrl api(API::BaseUrl());
    return api.resolved(QUrl(QStringLiteral("/wxa/subscribe.png")));
}

QCoro::Task<QByteArray> HttpSubscriptionImage::download()
{
    QNetworkAccessManager client;
    QNetworkRequest request(m_url);
    std::unique_ptr<QNetworkReply> reply(client.get(request));
    // The whole exchange is bounded, not only the time between two packets.
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&] {
        timedOut = true;
        reply->abort();
    });
    deadline.start(m_timeoutMs);
    if (!reply->isFinished())
        co_await qCoro(reply.get(), &QNetworkReply::finished);
    deadline.stop();
    if (timedOut)
        throw std::runtime_error("The request was canceled due to the configured timeout of "
                                 + QString::number(m_timeoutMs / 1000.0).toStdString() + " seconds elapsing.");
    if (reply->error() != QNetworkReply::NoError)
        throw std::runtime_error(reply->errorString().toStdString());
    co_return reply->readAll();
}
