#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>

// Where the feedback page gets the QR code with which the user subscribes to the answer.
class SubscriptionImageSource {
public:
    virtual ~SubscriptionImageSource() = default;
    // The image file's bytes; throws when it cannot be fetched.
    virtual QCoro::Task<QByteArray> download() = 0;
};

// A GET of one address on a client of its own, released with the download; an answer with a
// status other than success, or none within the time-out, fails.
class HttpSubscriptionImage final : public SubscriptionImageSource {
public:
    static constexpr int DefaultTimeoutMs = 10000;

    explicit HttpSubscriptionImage(QUrl url = defaultUrl(), int timeoutMs = DefaultTimeoutMs)
        : m_url(std::move(url)), m_timeoutMs(timeoutMs)
    {
    }
    QCoro::Task<QByteArray> download() override;

    // The print service's API origin and "/wxa/subscribe.png".
    static QUrl defaultUrl();

private:
    QUrl m_url;
    int m_timeoutMs;
};
