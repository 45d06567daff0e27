#include "API.h"
#include "Delay.h"

#include "Api/FeedbackForm.h"
#include "Api/HttpExchange.h"
#include "Api/RequestBodies.h"
#include "BuildSettings.h"
#include "GlobalData.h"
#include "Log.h"
#include "Models/AnswerDecoding.h"
#include "Platform.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHttpMultiPart>
#include <QUrl>


#include <stdexcept>

using namespace RequestBodies;

namespace {

// The key shared with the service. Read here only; it never goes into a log line or a message.
const QString &SECRETKEY()
{
    static const QString key = QString::fromUtf8(BuildSettings::SignKey);
    return key;
}

const QString &signIdentifier()
{
    static const QString identifier = QString::fromUtf8(BuildSettings::SignIdentifier);
    return identifier;
}

// Process-wide texts that are not known yet (no address found, nobody signed in with a token)
// travel as empty strings, not as null.
QString orEmpty(const QString &text)
{
    return text.isNull() ? QString::fromLatin1("") : text;
}

QString computerName()
{
    return orEmpty(QString::fromStdString(Platform::computerName()));
}

QString os()
{
    return orEmpty(GlobalData::os);
}

QString desktopIp()
{
    return orEmpty(GlobalData::desktopIp);
}

// The signed-in user's token, read afresh at every attempt.
QString signedInToken()
{
    if (!GlobalData::UserInfo)
        throw std::runtime_error("Nobody is signed in");
    return orEmpty(GlobalData::UserInfo->token);
}

QByteArray bearer(const QString &token)
{
    return "Bearer " + token.toUtf8();
}

struct Signature {
    QString timestamp;
    QString sign;
};

Signature sign()
{
    Signature s;
    s.timestamp = API::Timestamp();
    s.sign = API::GenerateSign(signIdentifier(), s.timestamp);
    return s;
}

template<typename T>
std::optional<ApiResult<T>> decode(const QByteArray &text)
{
    return AnswerDecoding::decodeEnvelope<T>(std::string_view(text.constData(), size_t(text.size())));
}

template<typename T>
QCoro::Task<std::optional<ApiResult<T>>> postJson(QString endpoint, std::optional<API::HeaderMap> headers, QByteArray body,
                                                  HttpExchange::Delivery delivery = HttpExchange::Delivery::MayRepeat)
{
    auto request = API::CreateRequest(API::Method::Post, endpoint, headers);
    request.request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json; charset=utf-8"));
    const QByteArray text = co_await HttpExchange::send(request.request, "POST", body, delivery);
    co_return decode<T>(text);
}

template<typename T>
QCoro::Task<std::optional<ApiResult<T>>> getList(QString endpoint, QString token)
{
    const Signature s = sign();
    const API::HeaderMap headers{
        {"Authorization", bearer(token)},
        {"X-Request-Sign", s.sign.toLatin1()},
        {"X-Request-Timestamp", s.timestamp.toLatin1()},
    };
    auto request = API::CreateRequest(API::Method::Get, endpoint, headers);
    const QByteArray text = co_await HttpExchange::send(request.request, "GET", {});
    co_return decode<T>(text);
}

QCoro::Task<> retryWait()
{
    co_await delay(std::chrono::milliseconds(API::RetryDelayMilliseconds));
}

// Runs `attempt` once; any failure is logged as "Failed <name>" and gives no result.
template<typename T, typename Attempt>
QCoro::Task<std::optional<ApiResult<T>>> once(std::string name, Attempt attempt)
{
    try {
        co_return co_await attempt();
    } catch (...) {
        Log::error("Failed " + name, std::current_exception());
    }
    co_return std::nullopt;
}

// Up to three attempts, each built anew by `attempt`. An attempt that completes is returned at
// once, whatever its code; a failed one is logged "Failed <name> #<n>" and followed, unless it
// was the last, by a 1000 ms timer wait that leaves the thread free.
template<typename T, typename Attempt>
QCoro::Task<std::optional<ApiResult<T>>> withRetries(std::string name, Attempt attempt)
{
    for (int n = 0; n < API::MaxRetryCount; ++n) {
        try {
            co_return co_await attempt();
        } catch (...) {
            Log::error("Failed " + name + " #" + std::to_string(n), std::current_exception());
        }
        if (n + 1 < API::MaxRetryCount)
            co_await retryWait();
    }
    co_return std::nullopt;
}

bool isHeaderToken(const QByteArray &name)
{
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || QByteArray("!#$%&'*+-.^_`|~").contains(c)))
            return false;
    return !name.isEmpty();
}

bool isHeaderValue(const QByteArray &value)
{
    for (char c : value)
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    return true;
}

// --- One attempt of each operation: everything built anew, nothing kept. ---

QCoro::Task<std::optional<ApiResult<QString>>> cancelJobAttempt(qint64 id)
{
    const Signature s = sign();
    CancelJobBody body{s.timestamp, id, s.sign};
    const API::HeaderMap headers{{"Authorization", bearer(signedInToken())}};
    co_return co_await postJson<QString>(QStringLiteral("/atenant/client/jobs/cancel"), headers,
                                         API::SerializeJson(body.toJson()), HttpExchange::Delivery::AtMostOnce);
}

QCoro::Task<std::optional<ApiResult<QString>>> cancelComputerAttempt(qint64 id)
{
    const Signature s = sign();
    CancelComputerBody body{s.timestamp, id, computerName(), s.sign};
    const API::HeaderMap headers{{"Authorization", bearer(signedInToken())}};
    co_return co_await postJson<QString>(QStringLiteral("/atenant/client/devices/cancel"), headers,
                                         API::SerializeJson(body.toJson()), HttpExchange::Delivery::AtMostOnce);
}

QCoro::Task<std::optional<ApiResult<QString>>> printModeAttempt(QString mode)
{
    const Signature s = sign();
    PrintModeBody body{s.timestamp, mode == QLatin1String("Direct") ? 1 : 2, computerName(), s.sign};
    const API::HeaderMap headers{{"Authorization", bearer(signedInToken())}};
    co_return co_await postJson<QString>(QStringLiteral("/atenant/client/profile"), headers,
                                         API::SerializeJson(body.toJson()), HttpExchange::Delivery::AtMostOnce);
}

QCoro::Task<std::optional<ApiResult<QString>>> feedbackAttempt(QString problemType, QString notes,
                                                               std::optional<QStringList> filePaths)
{
    const Signature s = sign();
    FeedbackBody body{s.timestamp, problemType, notes, orEmpty(GlobalData::myIps.join(QLatin1Char(','))),
                      os(), computerName(), s.sign};
    const API::HeaderMap headers{{"Authorization", bearer(signedInToken())}};
    auto form = FeedbackForm::build(API::SerializeJson(body.toJson()), filePaths);
    auto request = API::CreateRequest(API::Method::Post, QStringLiteral("/atenant/feedback/pc/add"), headers);
    const QByteArray text = co_await HttpExchange::send(request.request, std::move(form), HttpExchange::Delivery::AtMostOnce);
    co_return decode<QString>(text);
}

} // namespace

QString API::GenerateSign(const QString &identifier, const QString &timestamp)
{
    const QByteArray joined = (identifier + timestamp + SECRETKEY()).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(joined, QCryptographicHash::Sha256).toHex());
}

QString API::Timestamp()
{
    return QString::number(QDateTime::currentSecsSinceEpoch());
}

QString API::BaseUrl()
{
    static const QString baseUrl = [] {
        QString origin = QString::fromUtf8(BuildSettings::ApiOrigin);
#ifdef TAMSEL_API_ORIGIN_FROM_ENVIRONMENT
        // Only the loopback build that tests and benchmarks use: their fake service picks its port.
        if (const QString fromEnvironment = qEnvironmentVariable("TAMSEL_API_ORIGIN"); !fromEnvironment.isEmpty())
            origin = fromEnvironment;
#endif
        while (origin.endsWith(QLatin1Char('/')))
            origin.chop(1);
        return origin + QStringLiteral("/app-api");
    }();
    return baseUrl;
}

API::Request API::CreateRequest(Method method, const QString &endpoint, const std::optional<HeaderMap> &headers)
{
    QString path = endpoint;
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    Request result;
    result.method = method;
    result.request.setUrl(QUrl(BaseUrl() + QLatin1Char('/') + path));
    result.request.setRawHeader("User-Agent", "tamsel/1.0");
    result.request.setRawHeader("Accept", "application/json");
    for (const auto &[name, value] : headers.value_or(HeaderMap())) {
        // Never name the value: it may be a bearer token.
        if (!isHeaderToken(name) || !isHeaderValue(value))
            throw std::invalid_argument("The header " + name.toStdString() + " holds a character HTTP does not allow");
        result.request.setRawHeader(name, value);
    }
    return result;
}

QByteArray API::SerializeJson(const nlohmann::ordered_json &body)
{
    return QByteArray::fromStdString(body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

QCoro::Task<std::optional<ApiResult<LirretClientLoginResultVo>>> API::LoginByPhone(QString phone, QString password)
{
    return once<LirretClientLoginResultVo>("LoginByPhone", [phone, password] {
        const Signature s = sign();
        PhoneLoginBody body{s.timestamp, phone, password, computerName(), os(), desktopIp(), s.sign};
        return postJson<LirretClientLoginResultVo>(QStringLiteral("/atenant/v2/client/login"), std::nullopt,
                                                   SerializeJson(body.toJson()));
    });
}

QCoro::Task<std::optional<ApiResult<LirretClientLoginResultVo>>>
API::LoginByPhoneAndCompanyName(QString phone, QString password, QString company)
{
    return once<LirretClientLoginResultVo>("LoginByPhoneAndCompanyName", [phone, password, company] {
        const Signature s = sign();
        PhoneCompanyLoginBody body{s.timestamp, phone, password, computerName(), os(), desktopIp(), company, s.sign};
        return postJson<LirretClientLoginResultVo>(QStringLiteral("/atenant/v2/client/login-choose"), std::nullopt,
                                                   SerializeJson(body.toJson()));
    });
}

QCoro::Task<std::optional<ApiResult<LirretClientLoginResultVo>>>
API::LoginByWechat(QString code, QString state, QString computerName)
{
    return once<LirretClientLoginResultVo>("LoginByWechat", [code, state, computerName] {
        const Signature s = sign();
        WechatLoginBody body{s.timestamp, code, state, os(), computerName, desktopIp(), s.sign};
        return postJson<LirretClientLoginResultVo>(QStringLiteral("/atenant/v2/client/login/scan"), std::nullopt,
                                                   SerializeJson(body.toJson()));
    });
}

QCoro::Task<std::optional<ApiResult<LirretClientLoginResultVo>>>
API::LoginByWechatStep2(QString state, QString computerName, QString company)
{
    return once<LirretClientLoginResultVo>("LoginByWechatStep2", [state, computerName, company] {
        const Signature s = sign();
        WechatCompanyLoginBody body{s.timestamp, signedInToken(), state, os(), computerName, desktopIp(), company, s.sign};
        return postJson<LirretClientLoginResultVo>(QStringLiteral("/atenant/v2/client/login/scan-choose"),
                                                   std::nullopt, SerializeJson(body.toJson()));
    });
}

QCoro::Task<std::optional<ApiResult<QList<PendingFile>>>> API::ListPendingFiles(QString token)
{
    return once<QList<PendingFile>>("ListPendingFiles", [token] {
        return getList<QList<PendingFile>>(QStringLiteral("/atenant/client/jobs"), token);
    });
}

QCoro::Task<std::optional<ApiResult<QList<MyDeviceItem>>>> API::ListComputer(QString token)
{
    return once<QList<MyDeviceItem>>("ListComputer", [token] {
        return getList<QList<MyDeviceItem>>(QStringLiteral("/atenant/client/devices"), token);
    });
}

QCoro::Task<std::optional<ApiResult<QString>>> API::CancelJob(qint64 id)
{
    return withRetries<QString>("CancelJob", [id] { return cancelJobAttempt(id); });
}

QCoro::Task<std::optional<ApiResult<QString>>> API::CancelComputer(qint64 id)
{
    return withRetries<QString>("CancelComputer", [id] { return cancelComputerAttempt(id); });
}

QCoro::Task<std::optional<ApiResult<QString>>> API::ModifyPrintMode(QString mode)
{
    return withRetries<QString>("ModifyPrintMode", [mode] { return printModeAttempt(mode); });
}

QCoro::Task<std::optional<ApiResult<QString>>>
API::SubmitFeedbackAsync(QString problemType, QString notes, std::optional<QStringList> filePaths, QString /*logStr*/)
{
    return withRetries<QString>("SubmitFeedback", [problemType, notes, filePaths] {
        return feedbackAttempt(problemType, notes, filePaths);
    });
}
