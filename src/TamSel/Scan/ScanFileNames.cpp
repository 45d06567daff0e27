#include "ScanFileNames.h"

#include <QStringList>
#include <QStringView>

namespace ScanFileNames {

namespace {

// Windows opens a device, not a file, for these names, with any extension and in any case.
bool isDeviceName(QStringView stem)
{
    static const QStringList plain = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                      QStringLiteral("NUL")};
    for (const QString &device : plain)
        if (stem.compare(device, Qt::CaseInsensitive) == 0)
            return true;
    if (stem.size() == 4 && (stem.left(3).compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0 ||
                             stem.left(3).compare(QLatin1String("LPT"), Qt::CaseInsensitive) == 0))
        return stem[3] >= QLatin1Char('1') && stem[3] <= QLatin1Char('9');
    return false;
}

bool isForbiddenOnWindows(QChar c)
{
    switch (c.unicode()) {
    case '<': case '>': case ':': case '"': case '|': case '?': case '*':
        return true;
    default:
        return false;
    }
}

// The longest start of `text` within `budget` UTF-8 bytes, never splitting a character.
QString leading(QStringView text, qsizetype budget)
{
    qsizetype used = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const char16_t u = text[end].unicode();
        const bool pair = QChar::isHighSurrogate(u) && end + 1 < text.size() && text[end + 1].isLowSurrogate();
        const qsizetype bytes = pair ? 4 : u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        if (used + bytes > budget)
            break;
        used += bytes;
        end += pair ? 2 : 1;
    }
    return text.left(end).toString();
}

// Cuts `name` to at most MaxNameBytes of UTF-8, keeping a short extension.
QString bounded(const QString &name)
{
    if (name.size() <= MaxNameBytes / 3 || name.toUtf8().size() <= MaxNameBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
    const QStringView stem = QStringView(name).left(name.size() - extension.size());
    return leading(stem, MaxNameBytes - extension.toUtf8().size()) + extension;
}

} // namespace

QString bareName(const QString &sentName)
{
    const qsizetype cut = qMax(sentName.lastIndexOf(QLatin1Char('\\')), sentName.lastIndexOf(QLatin1Char('/')));
    QString bare;
    for (const QChar c : QStringView(sentName).mid(cut + 1)) {
        if (c.category() == QChar::Other_Control)
            continue;
        bare += isForbiddenOnWindows(c) ? QLatin1Char('_') : c;
    }
    bare = bounded(bare);
    // Windows drops trailing dots and spaces itself, so "a.pdf." would be "a.pdf" there.
    while (!bare.isEmpty() && (bare.back() == QLatin1Char('.') || bare.back() == QLatin1Char(' ')))
        bare.chop(1);
    if (bare.isEmpty())
        return QString();
    const qsizetype dot = bare.indexOf(QLatin1Char('.'));
    QStringView stem = QStringView(bare).left(dot < 0 ? bare.size() : dot);
    while (!stem.isEmpty() && stem.back() == QLatin1Char(' '))
        stem.chop(1);
    if (isDeviceName(stem))
        bare.prepend(QLatin1Char('_'));
    return bare;
}

QString freeName(const QString &name, const std::function<bool(const QString &)> &taken)
{
    if (!taken(name))
        return name;
    // "report.pdf" -> "report (1).pdf"; a leading dot starts no extension (".profile (1)").
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension);
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace ScanFileNames
