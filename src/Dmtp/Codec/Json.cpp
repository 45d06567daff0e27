#include "Json.h"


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

Value parseObject(const QByteArray &body)
{
    Value document = parse(body);
    if (document.type != Value::Type::Object)
        throw DecodeError("body is not a JSON object");
    return document;
}

static const Value *field(const Value &object, const char *name)
{
    const QString wanted = QString::fromLatin1(name);
    for (const auto &[key, value] : object.members)
        if (key == wanted)
            return &value;
    for (const auto &[key, value] : object.members)
        if (key.compare(wanted, Qt::CaseInsensitive) == 0)
            return &value;
    return nullptr;
}

NString textField(const Value &object, const char *name)
{
    const Value *value = field(object, name);
    if (!value || value->type == Value::Type::Null)
        return std::nullopt;
    if (value->type == Value::Type::Text)
        return value->text;
    throw DecodeError("a text field holds another type");
}

qint64 numberField(const Value &object, const char *name)
{
    const Value *value = field(object, name);
    if (!value || value->type == Value::Type::Null)
        return 0;
    if (value->type == Value::Type::Number)
        return value->isInteger ? value->integer : 0;
    throw DecodeError("a number field holds another type");
}

std::optional<Metadata> metadataField(const Value &object, const char *name)
{
    const Value *value = field(object, name);
    if (!value || value->type == Value::Type::Null)
        return std::nullopt;
    if (value->type != Value::Type::Object)
        throw DecodeError("metadata is not an object");
    Metadata metadata;
    for (const auto &[key, entry] : value->members)
        metadata.append({key, entry.type == Value::Type::Text ? entry.text : QString()});
    return metadata;
}

} // namespace Dmtp::Json
