#include "Json.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace Dmtp::Json {

QByteArray quoted(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        default:
            if (u < 0x20 || u == 0x85 || u == 0x2028 || u == 0x2029)
                out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out.toUtf8();
}

void CompactWriter::key(const char *name)
{
    if (!m_first)
        m_out += ',';
    m_first = false;
    m_out += '"';
    m_out += name;
    m_out += "\":";
}

CompactWriter &CompactWriter::text(const char *name, const NString &value)
{
    key(name);
    m_out += value ? quoted(*value) : QByteArray("null");
    return *this;
}

CompactWriter &CompactWriter::number(const char *name, qint64 value)
{
    key(name);
    m_out += QByteArray::number(value);
    return *this;
}

CompactWriter &CompactWriter::boolean(const char *name, bool value)
{
    key(name);
    m_out += value ? "true" : "false";
    return *this;
}

CompactWriter &CompactWriter::metadata(const char *name, const std::optional<Metadata> &value)
{
    key(name);
    if (!value) {
        m_out += "null";
        return *this;
    }
    m_out += '{';
    bool first = true;
    for (const auto &[k, v] : *value) {
        if (!first)
            m_out += ',';
        first = false;
        m_out += quoted(k);
        m_out += ':';
        m_out += quoted(v);
    }
    m_out += '}';
    return *this;
}

QByteArray CompactWriter::finish()
{
    m_out += '}';
    return std::move(m_out);
}

QJsonObject parseObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw DecodeError("body is not a JSON object");
    return document.object();
}

static QJsonValue field(const QJsonObject &object, const char *name)
{
    const QString wanted = QString::fromLatin1(name);
    const auto exact = object.constFind(wanted);
    if (exact != object.constEnd())
        return *exact;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.key().compare(wanted, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return QJsonValue(QJsonValue::Undefined);
}

NString textField(const QJsonObject &object, const char *name)
{
    const QJsonValue value = field(object, name);
    if (value.isString())
        return value.toString();
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    throw DecodeError("a text field holds another type");
}

qint64 numberField(const QJsonObject &object, const char *name)
{
    const QJsonValue value = field(object, name);
    if (value.isDouble())
        return value.toInteger();
    if (value.isNull() || value.isUndefined())
        return 0;
    throw DecodeError("a number field holds another type");
}

std::optional<Metadata> metadataField(const QJsonObject &object, const char *name)
{
    const QJsonValue value = field(object, name);
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isObject())
        throw DecodeError("metadata is not an object");
    Metadata metadata;
    const QJsonObject map = value.toObject();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        metadata.append({it.key(), it.value().toString()});
    return metadata;
}

} // namespace Dmtp::Json
