#pragma once

#include "API.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The clipboard as the WeChat sign-in watches it: only ever read.
class ClipboardReader {
public:
    virtual ~ClipboardReader() = default;
    // The clipboard's text; nothing when the application has no top-level window (and so no
    // clipboard). May throw when the clipboard cannot be read.
    virtual QCoro::Task<std::optional<QString>> ReadText() = 0;
};

// The operating system's shell opening a web address in the user's default browser.
class BrowserOpener {
public:
    virtual ~BrowserOpener() = default;
    // False when the shell could not open it (no browser registered, for instance).
    virtual bool Open(const QUrl &address) = 0;
};

using LoginAnswer = std::optional<ApiResult<LirretClientLoginResultVo>>;

// The four sign-in operations of the print service, as the dialogs call them.
struct SignInApi {
    std::function<QCoro::Task<LoginAnswer>(QString phone, QString password)> loginByPhone;
    std::function<QCoro::Task<LoginAnswer>(QString phone, QString password, QString company)> loginByPhoneAndCompanyName;
    std::function<QCoro::Task<LoginAnswer>(QString code, QString state, QString computerName)> loginByWechat;
    std::function<QCoro::Task<LoginAnswer>(QString state, QString computerName, QString company)> loginByWechatStep2;

    // The print service through API.
    static SignInApi service();
};

// What the sign-in dialog needs from outside itself. The application hands it the system's
// own; tests hand fakes. The dialog does not own the clipboard or the browser opener.
struct SignInEnvironment {
    SignInApi api = SignInApi::service();
    ClipboardReader *clipboard = nullptr;
    BrowserOpener *browser = nullptr;
    // The pipe on which a second start of the client hands over the sign-in link.
    QString pipeName = QStringLiteral("CorvaneTamSel_Instance_Pipe");
    int clipboardPollIntervalMs = 1000;
    // This computer's name as the print service knows it (on Windows its NetBIOS name).
    std::function<QString()> computerName;
};
