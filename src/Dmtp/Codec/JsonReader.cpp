#include "JsonReader.h"

#include <cmath>

namespace Dmtp::Json {

namespace {

class Parser {
public:
    explicit Parser(const QByteArray &body) : m_p(body.constData()), m_end(body.constData() + body.size()) {}

    Value document()
    {
        Value value = parseValue(0);
        skipSpace();
        if (m_p != m_end)
            fail("trailing bytes after the JSON value");
        return value;
    }

private:
    [[noreturn]] static void fail(const char *why) { throw DecodeError(why); }

    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }

    char peek()
    {
        skipSpace();
        if (m_p == m_end)
            fail("JSON ends early");
        return *m_p;
    }

    void expect(char c)
    {
        if (peek() != c)
            fail("unexpected character in JSON");
        ++m_p;
    }

    void literal(const char *word)
    {
        for (const char *w = word; *w; ++w, ++m_p)
            if (m_p == m_end || *m_p != *w)
                fail("bad JSON literal");
    }

    Value parseValue(int depth)
    {
        if (depth > MaxDepth)
            fail("JSON nested too deeply");
        Value value;
        switch (peek()) {
        case '{':
            value.type = Value::Type::Object;
            ++m_p;
            if (peek() == '}') {
                ++m_p;
                return value;
            }
            for (;;) {
                if (peek() != '"')
                    fail("JSON member name is not a string");
                QString name = parseString();
                expect(':');
                value.members.push_back(Member{std::move(name), parseValue(depth + 1)});
                if (peek() == ',') {
                    ++m_p;
                    continue;
                }
                expect('}');
                return value;
            }
        case '[':
            value.type = Value::Type::Array;
            ++m_p;
            if (peek() == ']') {
                ++m_p;
                return value;
            }
            for (;;) {
                value.items.push_back(parseValue(depth + 1));
                if (peek() == ',') {
                    ++m_p;
                    continue;
                }
                expect(']');
                return value;
            }
        case '"':
            value.type = Value::Type::Text;
            value.text = parseString();
            return value;
        case 't':
            literal("true");
            value.type = Value::Type::Boolean;
            value.boolean = true;
            return value;
        case 'f':
            literal("false");
            value.type = Value::Type::Boolean;
            return value;
        case 'n':
            literal("null");
            return value;
        default:
            return parseNumber();
        }
    }

    Value parseNumber()
    {
        const char *start = m_p;
        bool integral = true;
        if (m_p != m_end && *m_p == '-')
            ++m_p;
        if (m_p == m_end || !isDigit(*m_p))
            fail("bad JSON number");
        if (*m_p == '0')
            ++m_p;
        else
            digits();
        if (m_p != m_end && *m_p == '.') {
            integral = false;
            ++m_p;
            if (m_p == m_end || !isDigit(*m_p))
                fail("bad JSON number");
            digits();
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            integral = false;
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (m_p == m_end || !isDigit(*m_p))
                fail("bad JSON number");
            digits();
        }
        // QByteArray's conversions use the C locale whatever the process's locale is.
        const QByteArray text(start, m_p - start);
        Value value;
        value.type = Value::Type::Number;
        value.number = text.toDouble();
        bool fits = false;
        const qint64 n = integral ? text.toLongLong(&fits) : 0;
        if (fits) {
            value.isInteger = true;
            value.integer = n;
        } else if (!integral && std::isfinite(value.number) && value.number == std::floor(value.number) &&
                   std::fabs(value.number) < 9.0e18) {
            value.isInteger = true;
            value.integer = qint64(value.number);
        }
        return value;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    void digits()
    {
        while (m_p != m_end && isDigit(*m_p))
            ++m_p;
    }

    char16_t hex4()
    {
        if (m_end - m_p < 4)
            fail("short \\u escape in JSON");
        char16_t unit = 0;
        for (int i = 0; i < 4; ++i, ++m_p) {
            const char c = *m_p;
            unit <<= 4;
            if (c >= '0' && c <= '9')
                unit |= char16_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                unit |= char16_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                unit |= char16_t(c - 'A' + 10);
            else
                fail("bad \\u escape in JSON");
        }
        return unit;
    }

    // The string at m_p (which is '"'). Raw bytes are UTF-8; escapes may hold surrogate pairs.
    QString parseString()
    {
        ++m_p;
        QString out;
        const char *run = m_p;
        const auto flush = [&] {
            if (m_p > run) {
                const QByteArray raw(run, m_p - run);
                const QString decoded = QString::fromUtf8(raw);
                if (decoded.toUtf8() != raw)
                    fail("JSON text is not UTF-8");
                out += decoded;
            }
        };
        for (;;) {
            if (m_p == m_end)
                fail("unterminated JSON string");
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                flush();
                ++m_p;
                return out;
            }
            if (c < 0x20)
                fail("control character in JSON string");
            if (c != '\\') {
                ++m_p;
                continue;
            }
            flush();
            ++m_p;
            if (m_p == m_end)
                fail("unterminated JSON string");
            const char e = *m_p++;
            switch (e) {
            case '"': out += QLatin1Char('"'); break;
            case '\\': out += QLatin1Char('\\'); break;
            case '/': out += QLatin1Char('/'); break;
            case 'b': out += QLatin1Char('\b'); break;
            case 'f': out += QLatin1Char('\f'); break;
            case 'n': out += QLatin1Char('\n'); break;
            case 'r': out += QLatin1Char('\r'); break;
            case 't': out += QLatin1Char('\t'); break;
            case 'u': {
                const char16_t unit = hex4();
                if (QChar::isHighSurrogate(unit)) {
                    if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                        fail("lone surrogate in JSON string");
                    m_p += 2;
                    const char16_t low = hex4();
                    if (!QChar::isLowSurrogate(low))
                        fail("lone surrogate in JSON string");
                    out += QChar(unit);
                    out += QChar(low);
                } else if (QChar::isLowSurrogate(unit)) {
                    fail("lone surrogate in JSON string");
                } else {
                    out += QChar(unit);
                }
                break;
            }
            default:
                fail("bad escape in JSON string");
            }
            run = m_p;
        }
    }

    const char *m_p;
    const char *m_end;
};

} // namespace

Value parse(const QByteArray &body) { return Parser(body).document(); }

} // namespace Dmtp::Json
