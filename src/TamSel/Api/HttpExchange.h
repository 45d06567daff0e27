#pragma once

#include <QByteArray>
#include <QNetworkRequest>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <stdexcept>

class QHttpMultiPart;
class QNetworkAccessManager;

// The one HTTP client of the print service and a single exchange on it: send a request, wait
// for the answer's headers and whole body, hand back the body as UTF-8. The HTTP status is not
// examined: an answer that arrived is an answer, whatever its status.
namespace HttpExchange {

// A transport failure: no connection, name resolution, TLS, the whole-request time-out, a
// dropped connection, an answer too large to be one of the service's.
class ExchangeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Limits {
    // The whole exchange, from sending to the body's last byte (not an idle time-out).
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(300);
    // No answer of the service comes near this; a longer one is refused rather than held.
    qint64 maxAnswerBytes = 8 * 1024 * 1024;
};

// The values in force; tests shorten the time-out here.
Limits &limits();

// Made on first use on the calling (UI) thread and kept for the life of the process: system
// proxy (never for loopback), redirects followed, cookies kept in memory, TLS verified.
QNetworkAccessManager &client();

// Whether Qt's HTTP layer may send the request a second time by itself, as it does when a
// kept-alive connection breaks before any answer. A request that changes something on the
// service is sent at most once per call: the caller's own attempts decide about another one,
// and the failed send reaches the caller as an ExchangeError.
enum class Delivery {
    MayRepeat,
    AtMostOnce,
};

QCoro::Task<QByteArray> send(QNetworkRequest request, QByteArray verb, QByteArray body,
                             Delivery delivery = Delivery::MayRepeat);
// The form and the files it holds are released when the exchange ends, whatever its outcome.
QCoro::Task<QByteArray> send(QNetworkRequest request, std::unique_ptr<QHttpMultiPart> form,
                             Delivery delivery = Delivery::MayRepeat);

} // namespace HttpExchange
