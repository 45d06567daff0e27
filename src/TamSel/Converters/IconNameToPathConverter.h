#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

// Turns an icon name into a drawing (SVG path data on a 24 by 24 grid) for the menu's icons.
// Names are looked up in the icon dictionary; an unknown name, or an integer, picks one of the
// seven fallback drawings.
struct IconNameToPathConverter {
    // A dictionary made of merged dictionaries, each an ordered list of (key, path data).
    using Dictionary = QList<QList<std::pair<QString, QString>>>;

    static const Dictionary &iconDictionary();
    static const QList<QString> &fallbackPaths();

    // A QString of path data, or ConverterResult::unset() for no value or a value of another
    // type.
    static QVariant convert(const QVariant &value);
    static QVariant convertBack(const QVariant &value);
};
