/*
 * Builds the address of the QR page and checks the link that comes back. The state ties the two
 * together: newState() creates it, qrConnectAddress() puts it into the address, and acceptLink()
 * takes only a link that returns the same one. Parsing splits the query first and decodes
 * afterwards, so an encoded "&" or "=" stays part of its value.
 */
#include "WechatLogin.h"

#include "GlobalData.h"

#include "BuildSettings.h"

#include <QStringList>
#include <QUuid>

namespace WechatLogin {
namespace {

const QString LinkPrefix = QStringLiteral("tamsel://login");

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Marks a character that is no hex digit; formDecode() tests for it before it computes a byte.
    return -1;
}

// Form decoding: "+" is a blank, %XX a byte; a "%" not followed by two hex digits stays as it is.
QString formDecode(QStringView text)
{
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < in.size() && hexValue(in[i + 1]) >= 0 && hexValue(in[i + 2]) >= 0) {
            // "%2B" gives 2 * 16 + 11 = 43, a "+", which stays a plus because decoded bytes are
            // not looked at again. Bytes are collected first and read as UTF-8 at the end, since
            // one character may take several escapes.
            out += static_cast<char>(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return QString::fromUtf8(out);
}

// The value of `key` (letter case ignored) in a query; repeated keys give their values joined
// with ",". Nothing when the key is not there.
std::optional<QString> queryValue(QStringView query, QStringView key)
{
    std::optional<QString> value;
    for (const QStringView pair : query.split(u'&')) {
        const qsizetype equals = pair.indexOf(u'=');
        if (equals < 0)
            continue; // a bare word is a value without a key
        // The key is decoded too, so "c%6Fde" also matches "code".
        if (formDecode(pair.first(equals)).compare(key, Qt::CaseInsensitive) != 0)
            continue;
        const QString decoded = formDecode(pair.sliced(equals + 1));
        // "code=a&CODE=b" gives "a,b". "code=" gives an empty value, not a missing one;
        // parseLink() refuses both.
        value = value ? *value + QLatin1Char(',') + decoded : decoded;
    }
    return value;
}

bool isValidAbsoluteAddress(const QString &text)
{
    const QUrl url(text, QUrl::TolerantMode);
    return url.isValid() && !url.isRelative() && !url.host().isEmpty();
}

} // namespace

QString newState()
{
    // Id128 leaves out braces and hyphens, so the state can go into the address without encoding.
    return QUuid::createUuid().toString(QUuid::Id128);
}

QString percentEncodeAll(const QString &text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char c : text.toUtf8()) {
        // char may be signed; without the cast, bytes from 0x80 up could turn negative and give a
        // wrong index into `hex`.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
            || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved) {
            out += QLatin1Char(c);
        } else {
            out += QLatin1Char('%');
            // The high half comes first: "/" is 0x2F and becomes "%2F".
            out += QLatin1Char(hex[byte >> 4]);
            out += QLatin1Char(hex[byte & 0xF]);
        }
    }
    return out;
}

QString qrConnectAddress(const QString &host, const QString &appid, const QString &redirectUri, const QString &state)
{
    QString base = host;
    // The path added below starts with its own "/", so all trailing ones are removed.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // Only the redirect address is encoded, as its own "?" and "&" would otherwise break up the
    // outer query; appid and state go in unchanged.
    return base + QStringLiteral("/connect/qrconnect?appid=") + appid + QStringLiteral("&redirect_uri=")
        + percentEncodeAll(redirectUri) + QStringLiteral("&response_type=code&scope=snsapi_login&state=") + state
        + QStringLiteral("#wechat_redirect");
}

QString qrConnectAddress(const QString &state)
{
    return qrConnectAddress(QString::fromUtf8(BuildSettings::WechatQrHost), GlobalData::appid, GlobalData::redirect_uri,
                            state);
}

std::optional<LinkQuery> parseLink(const QString &text)
{
    if (!text.startsWith(LinkPrefix, Qt::CaseSensitive) || !isValidAbsoluteAddress(text))
        return std::nullopt;
    // The query runs from the first "?" to the fragment's "#"; a "?" inside the fragment
    // starts none.
    QStringView beforeFragment(text);
    if (const qsizetype fragment = beforeFragment.indexOf(u'#'); fragment >= 0)
        beforeFragment = beforeFragment.first(fragment);
    QStringView query;
    if (const qsizetype mark = beforeFragment.indexOf(u'?'); mark >= 0)
        query = beforeFragment.sliced(mark + 1);
    const std::optional<QString> code = queryValue(query, u"code");
    const std::optional<QString> state = queryValue(query, u"state");
    if (!code || !state || isBlank(*code) || isBlank(*state))
        return std::nullopt;
    return LinkQuery{*code, *state};
}

std::optional<LinkQuery> acceptLink(const QString &text, const QString &pendingState)
{
    std::optional<LinkQuery> link = parseLink(text);
    // A repeated state does not pass: "state=x&state=x" is read as "x,x", which differs from the
    // pending "x".
    if (!link || pendingState.isEmpty() || link->state != pendingState)
        return std::nullopt;
    return link;
}

} // namespace WechatLogin
