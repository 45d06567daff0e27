#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The pure parts of the WeChat QR sign-in: the address of the QR-connect page the browser
// opens, and the check of the "tamsel://login" link that comes back. The link carries the
// authorisation code, so none of this writes to the log.
namespace WechatLogin {

// A new pending state: a version-4 UUID as 32 lower-case hex digits.
QString newState();

// "<host>/connect/qrconnect?appid=…&redirect_uri=<fully percent-encoded>&response_type=code
// &scope=snsapi_login&state=<state>#wechat_redirect"
QString qrConnectAddress(const QString &host, const QString &appid, const QString &redirectUri, const QString &state);
// The same with the build's host, application id and redirect page.
QString qrConnectAddress(const QString &state);

// Every character but the RFC 3986 unreserved ones as %XX (upper-case hex, per UTF-8 byte).
QString percentEncodeAll(const QString &text);

struct LinkQuery {
    QString code;
    QString state;
};

// The code and state of a sign-in link: the text must begin with "tamsel://login" exactly, be a
// valid absolute address, and carry non-blank "code" and "state" (keys in any letter case,
// values percent-decoded with "+" as a blank, repeated keys joined with ","). Nothing for
// anything else.
std::optional<LinkQuery> parseLink(const QString &text);

// Whether `text` is a sign-in link for the pending `state` (exact comparison).
std::optional<LinkQuery> acceptLink(const QString &text, const QString &pendingState);

} // namespace WechatLogin
