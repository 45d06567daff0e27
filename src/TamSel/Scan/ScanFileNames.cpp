#include "ScanFileNames.h"

namespace ScanFileNames {

QString bareName(const QString &sentName)
{
    const qsizetype cut = qMax(sentName.lastIndexOf(QLatin1Char('\\')), sentName.lastIndexOf(QLatin1Char('/')));
    const QString bare = sentName.mid(cut + 1);
    if (bare.isEmpty() || bare == QLatin1String(".") || bare == QLatin1String(".."))
        return QString();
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
