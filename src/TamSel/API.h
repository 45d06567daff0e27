#pragma once

#include "Models/ApiResult.h"
#include "Models/LirretClientLoginResultVo.h"
#include "Models/MyDeviceItem.h"
#include "Models/PendingFile.h"

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>
#include <vector>

// The client of the print service's HTTP JSON API: the only place that speaks HTTP to it.
//
// Every operation is a coroutine that continues on its caller's thread and never throws: a
// failure is logged and the result is absent. The four operations that change something make
// up to three attempts with a 1000 ms wait between them; the wait is a timer, so the caller's
// thread (the UI thread) stays free, and callers go on only once the operation has returned.
// Passwords, bearer tokens, the signing identifier and the key never reach the log.
class API {
public:
    static constexpr int MaxRetryCount = 3;
    static constexpr int RetryDelayMilliseconds = 1000;

    enum class Method { Get, Post };
    // Header names and values in the order they are sent.
    using HeaderMap = std::vector<std::pair<QByteArray, QByteArray>>;

    struct Request {
        Method method = Method::Get;
        QNetworkRequest request;
    };

    // Lower-case hex SHA-256 of identifier + timestamp + key (a plain digest).
    static QString GenerateSign(const QString &identifier, const QString &timestamp);
    // The base URL joined with `endpoint` (leading "/" removed), the client-wide "User-Agent"
    // and "Accept" headers, then `headers` in order. Throws on a value that is no valid header.
    static Request CreateRequest(Method method, const QString &endpoint, const std::optional<HeaderMap> &headers = {});
    // Compact, keys in the body's order, non-ASCII written as raw UTF-8.
    static QByteArray SerializeJson(const nlohmann::ordered_json &body);
    // Unix time in seconds, decimal.
    static QString Timestamp();
    // The API origin followed by "/app-api".
    static QString BaseUrl();

    static QCoro::Task<std::optional<ApiResult<LirretClientLoginResultVo>>> LoginByPhone(QString phone, QString password);
    static QCoro::Task<std::optional<ApiResult<LirretClientLoginResultVo>>>
    LoginByPhoneAndCompanyName(QString phone, QString password, QString company);
    static QCoro::Task<std::optional<ApiResult<LirretClientLoginResultVo>>>
    LoginByWechat(QString code, QString state, QString computerName);
    static QCoro::Task<std::optional<ApiResult<LirretClientLoginResultVo>>>
    LoginByWechatStep2(QString state, QString computerName, QString company);

    static QCoro::Task<std::optional<ApiResult<QList<PendingFile>>>> ListPendingFiles(QString token);
    static QCoro::Task<std::optional<ApiResult<QList<MyDeviceItem>>>> ListComputer(QString token);
    static QCoro::Task<std::optional<ApiResult<QString>>> CancelJob(qint64 id);
    static QCoro::Task<std::optional<ApiResult<QString>>> CancelComputer(qint64 id);

    // "Direct" exactly sends 1, anything else 2.
    static QCoro::Task<std::optional<ApiResult<QString>>> ModifyPrintMode(QString mode);
    // `logStr` is accepted for the feedback page's sake; the service has no place for it.
    static QCoro::Task<std::optional<ApiResult<QString>>>
    SubmitFeedbackAsync(QString problemType, QString notes, std::optional<QStringList> filePaths, QString logStr);
};
