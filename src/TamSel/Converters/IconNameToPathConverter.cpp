/*
 * Resolves an icon value to SVG path data in a fixed order: no value is unset, an integer picks a
 * fallback drawing, and a string is looked up in the dictionary. A string that matches no key is
 * hashed to a number and takes the same fallback route as an integer. Both tables are built once,
 * on first use, and handed out by reference.
 */
#include "IconNameToPathConverter.h"

#include "ConverterResult.h"

#include <QHash>

#include <cstdlib>

// The outer list holds the merged dictionaries, and convert searches them in this order, so a key
// repeated in a later one would be hidden by the earlier. Under the odd-even rule a shape inside
// another cuts a hole: SemiIconDesktop draws a 20 by 14 rectangle and a 16 by 10 one within it,
// which leaves the screen open. SemiIconMinus is a plain bar from (4,11) to (20,13), centred on
// the grid.
const IconNameToPathConverter::Dictionary &IconNameToPathConverter::iconDictionary()
{
    // Our own drawings, on a 24 by 24 grid, filled with the odd-even rule.
    static const Dictionary dictionary = {
        {
            {QStringLiteral("SemiIconPrint"),
             QStringLiteral("M6 2h12v5H6z M4 8h16a2 2 0 0 1 2 2v7h-4v5H6v-5H2v-7a2 2 0 0 1 2-2z "
                            "M8 14v6h8v-6z M17 10.5a1 1 0 1 0 2 0a1 1 0 1 0-2 0z")},
            {QStringLiteral("SemiIconFolderOpen"),
             QStringLiteral("M2 5a2 2 0 0 1 2-2h5l2 2h7a2 2 0 0 1 2 2v2H6.2L2 18.5z "
                            "M6.8 10.5H23l-4 10H2.5z")},
            {QStringLiteral("SemiIconFile"),
             QStringLiteral("M6 2h8l6 6v12a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2V4a2 2 0 0 1 2-2z "
                            "M13 3.5V9h5.5z M8 13h8v1.6H8z M8 16.5h8v1.6H8z")},
            {QStringLiteral("SemiIconSetting"),
             QStringLiteral("M10 1h4l.7 3.1 1.9 1.1 3-1 2 3.5-2.3 2.1v2.4l2.3 2.1-2 3.5-3-1-1.9 "
                            "1.1L14 23h-4l-.7-3.1-1.9-1.1-3 1-2-3.5 2.3-2.1v-2.4L2.4 9.7l2-3.5 3 "
                            "1 1.9-1.1z M12 8a4 4 0 1 0 0 8a4 4 0 1 0 0-8z")},
            {QStringLiteral("SemiIconUser"),
             QStringLiteral("M12 2a5 5 0 1 1 0 10a5 5 0 1 1 0-10z M3 22v-1a7 6 0 0 1 7-6h4a7 6 0 "
                            "0 1 7 6v1z")},
            {QStringLiteral("SemiIconCustomerSupport"),
             QStringLiteral("M12 2a9 9 0 0 0-9 9v6a3 3 0 0 0 3 3h2.5v-8H5v-1a7 7 0 0 1 14 0v1h-3.5v8"
                            "H18a3 3 0 0 0 3-3v-6a9 9 0 0 0-9-9z")},
        },
        {
            {QStringLiteral("SemiIconMinus"), QStringLiteral("M4 11h16v2H4z")},
            {QStringLiteral("SemiIconClose"),
             QStringLiteral("M5.4 4 12 10.6 18.6 4 20 5.4 13.4 12 20 18.6 18.6 20 12 13.4 5.4 20 4 "
                            "18.6 10.6 12 4 5.4z")},
            {QStringLiteral("SemiIconSun"),
             QStringLiteral("M12 7a5 5 0 1 1 0 10a5 5 0 1 1 0-10z M11 0h2v4h-2z M11 20h2v4h-2z "
                            "M0 11h4v2H0z M20 11h4v2h-4z")},
            {QStringLiteral("SemiIconMoon"),
             QStringLiteral("M14 2a10 10 0 1 0 8 14A8 8 0 0 1 14 2z")},
            {QStringLiteral("SemiIconDesktop"),
             QStringLiteral("M2 3h20v14H2z M4 5v10h16V5z M8 19h8v2H8z")},
            // The printers page's row buttons.
            {QStringLiteral("SemiIconPlus"), QStringLiteral("M11 4h2v7h7v2h-7v7h-2v-7H4v-2h7z")},
            {QStringLiteral("SemiIconEyeOpened"),
             QStringLiteral("M12 5c5 0 9 4 11 7-2 3-6 7-11 7S3 15 1 12c2-3 6-7 11-7z "
                            "M12 8.5a3.5 3.5 0 1 0 0 7a3.5 3.5 0 1 0 0-7z")},
        },
    };
    return dictionary;
}

// The order and number of entries decide which drawing an integer or an unknown name gets. Adding,
// removing or moving one changes those icons. The list must not be empty, because fallback divides
// by its size.
const QList<QString> &IconNameToPathConverter::fallbackPaths()
{
    static const QList<QString> paths = {
        QStringLiteral("M12,4A4,4 0 0,1 16,8A4,4 0 0,1 12,12A4,4 0 0,1 8,8A4,4 0 0,1 12,4M12,14C16.42,14 20,15.79 20,18V20H4V18C4,15.79 7.58,14 12,14Z"),
        QStringLiteral("M16 12L9 2L2 12H3.86L0 18H7V22H11V18H18L14.14 12H16M20.14 12H22L15 2L12.61 5.41L17.92 13H15.97L19.19 18H24L20.14 12M13 19H17V22H13V19Z"),
        QStringLiteral("M15,9H5V5H15M12,19A3,3 0 0,1 9,16A3,3 0 0,1 12,13A3,3 0 0,1 15,16A3,3 0 0,1 12,19M17,3H5C3.89,3 3,3.9 3,5V19A2,2 0 0,0 5,21H19A2,2 0 0,0 21,19V7L17,3Z"),
        QStringLiteral("M5 21C3.9 21 3 20.1 3 19V5C3 3.9 3.9 3 5 3H19C20.1 3 21 3.9 21 5V19C21 20.1 20.1 21 19 21H5M15.3 16L13.2 13.9L17 10L14.2 7.2L10.4 11.1L8.2 8.9V16H15.3Z"),
        QStringLiteral("M16,9V7H12V12.5C11.58,12.19 11.07,12 10.5,12A2.5,2.5 0 0,0 8,14.5A2.5,2.5 0 0,0 10.5,17A2.5,2.5 0 0,0 13,14.5V9H16M12,2A10,10 0 0,1 22,12A10,10 0 0,1 12,22A10,10 0 0,1 2,12A10,10 0 0,1 12,2Z"),
        QStringLiteral("M16.67,4H15V2H9V4H7.33A1.33,1.33 0 0,0 6,5.33V20.67C6,21.4 6.6,22 7.33,22H16.67A1.33,1.33 0 0,0 18,20.67V5.33C18,4.6 17.4,4 16.67,4Z"),
        QStringLiteral("M12 2C6.5 2 2 6.5 2 12C2 17.5 6.5 22 12 22C17.5 22 22 17.5 22 12S17.5 2 12 2M12.5 13H11V7H12.5V11.3L16.2 9.2L17 10.5L12.5 13Z"),
    };
    return paths;
}

namespace {

QString fallback(qlonglong n)
{
    const QList<QString> &paths = IconNameToPathConverter::fallbackPaths();
    // The remainder of a negative number is negative in C++, so the sign is dropped afterwards to
    // get an index from 0 to 6. For example, 9 gives 2, and -10 gives -3 and then 3. Taking the
    // remainder first also keeps llabs away from the lowest 64-bit value, whose absolute value
    // does not fit.
    return paths.at(static_cast<qsizetype>(std::llabs(n % paths.size())));
}

} // namespace

QVariant IconNameToPathConverter::convert(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return ConverterResult::unset();
    // Integers skip the dictionary altogether: 0 and 7 both give the first drawing.
    if (isIntegerValue(value))
        return fallback(value.toLongLong());
    if (value.metaType().id() != QMetaType::QString)
        return ConverterResult::unset();
    const QString name = value.toString();
    // Keys must match exactly, including upper and lower case. The first match ends the search.
    for (const auto &merged : iconDictionary()) {
        for (const auto &[key, path] : merged) {
            if (key == name)
                return path;
        }
    }
    // The hash is cut to its low 32 bits and read as signed, so it can be negative, which fallback
    // accepts: low bits that are all ones become -1 and pick index 1. The same name keeps its
    // drawing while the program runs, but different unknown names can share one.
    return fallback(static_cast<qint32>(qHash(name)));
}

// Path data is not traced back to a name. The answer is "unset" here, where the two printer
// converters throw.
QVariant IconNameToPathConverter::convertBack(const QVariant &)
{
    return ConverterResult::unset();
}
