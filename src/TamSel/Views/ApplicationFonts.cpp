#include "ApplicationFonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>

namespace ApplicationFonts {

QStringList registerBuiltIn()
{
    QStringList families;
    const QDir folder(QStringLiteral(":/TamSel/Fonts"));
    for (const QString &file : folder.entryList({QStringLiteral("*.otf")}, QDir::Files, QDir::Name)) {
        const int id = QFontDatabase::addApplicationFont(folder.filePath(file));
        for (const QString &family : QFontDatabase::applicationFontFamilies(id)) {
            if (!families.contains(family))
                families << family;
        }
    }
    return families;
}

void applyDefault()
{
    registerBuiltIn();
    QFont font = QGuiApplication::font();
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Color Emoji"),
                      QStringLiteral("Segoe UI Emoji")});
    // The theme's text size.
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}

} // namespace ApplicationFonts
