#include "LocalConfigJson.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace LocalConfigJson {
namespace {

constexpr int MaxDepth = 64;

void appendEscaped(QByteArray &out, const QString &text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    out += '"';
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u'\\') {
            out += "\\\\";
            continue;
        }
        const bool printableAscii = c >= 0x20 && c <= 0x7E;
        const bool htmlSensitive = c == u'"' || c == u'&' || c == u'\'' || c == u'+' || c == u'<'
            || c == u'>' || c == u'`';
        if (printableAscii && !htmlSensitive) {
            out += static_cast<char>(c);
            continue;
        }
        // Characters beyond the Basic Multilingual Plane come out as their two UTF-16 halves.
        out += "\\u";
        out += hex[(c >> 12) & 0xF];
        out += hex[(c >> 8) & 0xF];
        out += hex[(c >> 4) & 0xF];
        out += hex[c & 0xF];
    }
    out += '"';
}

void appendText(QByteArray &out, const std::optional<QString> &text)
{
    if (text)
        appendEscaped(out, *text);
    else
        out += "null";
}

// Builds the record from parser events without building a document, so a huge or deeply
// nested file costs no more memory than its text.
class RecordReader : public nlohmann::json_sax<nlohmann::json> {
public:
    LocalConfig record;
    bool isNull = false;

    bool null() override
    {
        if (m_depth == 0) {
            isNull = true;
            return true;
        }
        switch (valueTarget()) {
        case Target::LastUserName: record.LastUserName.reset(); return true;
        case Target::Pwd: record.Pwd.reset(); return true;
        case Target::AutoStart: return false; // the flag cannot be null
        case Target::Skipped: return true;
        }
        return false;
    }

    bool boolean(bool value) override
    {
        switch (valueTarget()) {
        case Target::AutoStart: record.AutoStart = value; return true;
        case Target::Skipped: return m_depth > 0;
        default: return false;
        }
    }

    bool number_integer(number_integer_t) override { return skippedScalar(); }
    bool number_unsigned(number_unsigned_t) override { return skippedScalar(); }
    bool number_float(number_float_t, const string_t &) override { return skippedScalar(); }
    bool binary(binary_t &) override { return false; }

    bool string(string_t &value) override
    {
        switch (valueTarget()) {
        case Target::LastUserName: record.LastUserName = QString::fromStdString(value); return true;
        case Target::Pwd: record.Pwd = QString::fromStdString(value); return true;
        case Target::Skipped: return m_depth > 0;
        default: return false;
        }
    }

    bool start_object(std::size_t) override { return enterContainer(); }
    bool end_object() override { return leaveContainer(); }
    bool start_array(std::size_t) override
    {
        // The document itself must be an object.
        return m_depth > 0 && enterContainer();
    }
    bool end_array() override { return leaveContainer(); }

    bool key(string_t &name) override
    {
        if (m_depth == 1) {
            if (name == "LastUserName")
                m_pending = Target::LastUserName;
            else if (name == "Pwd")
                m_pending = Target::Pwd;
            else if (name == "AutoStart")
                m_pending = Target::AutoStart;
            else
                m_pending = Target::Skipped;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override
    {
        return false;
    }

private:
    enum class Target { LastUserName, Pwd, AutoStart, Skipped };

    // Which member the value now being read belongs to; consumes the member name at depth 1.
    Target valueTarget()
    {
        if (m_depth != 1)
            return Target::Skipped;
        const Target target = m_pending;
        m_pending = Target::Skipped;
        return target;
    }

    bool skippedScalar() { return m_depth > 0 && valueTarget() == Target::Skipped; }

    bool enterContainer()
    {
        if (m_depth > 0 && valueTarget() != Target::Skipped)
            return false; // a record member holding an object or array
        return ++m_depth <= MaxDepth;
    }

    bool leaveContainer()
    {
        --m_depth;
        return true;
    }

    int m_depth = 0;
    Target m_pending = Target::Skipped;
};

} // namespace

QByteArray serialize(const LocalConfig &config)
{
    QByteArray out;
    out += "{\r\n  \"LastUserName\": ";
    appendText(out, config.LastUserName);
    out += ",\r\n  \"Pwd\": ";
    appendText(out, config.Pwd);
    out += ",\r\n  \"AutoStart\": ";
    out += config.AutoStart ? "true" : "false";
    out += "\r\n}";
    return out;
}

std::optional<LocalConfig> parse(const QByteArray &utf8)
{
    QByteArrayView text(utf8);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    // Bytes that are not UTF-8 read as replacement characters, as a text reader decodes them.
    const std::string normalized = QString::fromUtf8(text).toStdString();

    RecordReader reader;
    const bool ok = nlohmann::json::sax_parse(normalized, &reader, nlohmann::json::input_format_t::json,
                                              /*strict=*/true, /*ignore_comments=*/false);
    if (!ok)
        throw FormatError("the settings file is not a readable settings record");
    if (reader.isNull)
        return std::nullopt;
    return reader.record;
}

} // namespace LocalConfigJson
