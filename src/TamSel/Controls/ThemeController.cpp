#include "ThemeController.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

ThemeController::ThemeController(QObject *parent) : QObject(parent), m_systemDark(paletteIsDark())
{
    if (qApp)
        qApp->installEventFilter(this);
}

bool ThemeController::paletteIsDark()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool ThemeController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        setSystemDark(paletteIsDark());
    return QObject::eventFilter(watched, event);
}

void ThemeController::setVariant(Variant variant)
{
    if (variant == m_variant)
        return;
    m_variant = variant;
    Q_EMIT changed();
}

void ThemeController::cycle()
{
    switch (m_variant) {
    case Variant::System:
        setVariant(Variant::Light);
        break;
    case Variant::Light:
        setVariant(Variant::Dark);
        break;
    case Variant::Dark:
        setVariant(Variant::System);
        break;
    }
}

void ThemeController::setSystemDark(bool dark)
{
    if (dark == m_systemDark)
        return;
    m_systemDark = dark;
    if (m_variant == Variant::System)
        Q_EMIT changed();
}

bool ThemeController::isDark() const
{
    return m_variant == Variant::Dark || (m_variant == Variant::System && m_systemDark);
}

// A light and a dark palette in the spirit of the Semi design language.
QColor ThemeController::background() const { return isDark() ? QColor(0x16, 0x16, 0x1a) : QColor(Qt::white); }
QColor ThemeController::surface() const { return isDark() ? QColor(0x23, 0x24, 0x29) : QColor(0xf9, 0xf9, 0xf9); }
QColor ThemeController::foreground() const { return isDark() ? QColor(0xf9, 0xf9, 0xf9) : QColor(0x1c, 0x1f, 0x23); }
QColor ThemeController::secondaryText() const { return isDark() ? QColor(0xc6, 0xca, 0xcd) : QColor(0x55, 0x5b, 0x61); }
QColor ThemeController::border() const { return isDark() ? QColor(0x3a, 0x3c, 0x42) : QColor(0xe6, 0xe8, 0xea); }
QColor ThemeController::hover() const { return isDark() ? QColor(0x2e, 0x32, 0x38) : QColor(0xf0, 0xf1, 0xf3); }
QColor ThemeController::primary() const { return isDark() ? QColor(0x54, 0xa9, 0xff) : QColor(0x00, 0x64, 0xfa); }
QColor ThemeController::grey() const { return isDark() ? QColor(0x88, 0x8d, 0x92) : QColor(0x6b, 0x70, 0x75); }
QColor ThemeController::danger() const { return isDark() ? QColor(0xfc, 0x72, 0x5a) : QColor(0xf9, 0x39, 0x20); }
QColor ThemeController::success() const { return isDark() ? QColor(0x5d, 0xc2, 0x64) : QColor(0x3b, 0xb3, 0x46); }
QColor ThemeController::warning() const { return isDark() ? QColor(0xff, 0xae, 0x43) : QColor(0xfc, 0x88, 0x00); }
