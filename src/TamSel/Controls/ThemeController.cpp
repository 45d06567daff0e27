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

// A light and a dark palette in the spirit of the Semi design language. Every colour that text is
// drawn in reads at 4.5:1 or better on the background it is meant for.
namespace {
QColor pick(bool dark, QRgb light, QRgb darkValue) { return QColor::fromRgb(dark ? darkValue : light); }
} // namespace

QColor ThemeController::background() const { return pick(isDark(), 0xffffff, 0x16161a); }
QColor ThemeController::surface() const { return pick(isDark(), 0xf9f9f9, 0x232429); }
QColor ThemeController::foreground() const { return pick(isDark(), 0x1c1f23, 0xf9f9f9); }
QColor ThemeController::secondaryText() const { return pick(isDark(), 0x4e5359, 0xc6cacd); }
QColor ThemeController::border() const { return pick(isDark(), 0xe6e8ea, 0x3a3c42); }
QColor ThemeController::hover() const { return pick(isDark(), 0xf0f1f3, 0x2e3238); }
QColor ThemeController::primary() const { return pick(isDark(), 0x0064fa, 0x54a9ff); }
QColor ThemeController::grey() const { return pick(isDark(), 0x6b7075, 0x888d92); }
QColor ThemeController::danger() const { return pick(isDark(), 0xd52515, 0xfc725a); }
QColor ThemeController::success() const { return pick(isDark(), 0x237a2d, 0x5dc264); }
QColor ThemeController::warning() const { return pick(isDark(), 0xa85a00, 0xffae43); }
QColor ThemeController::secondary() const { return pick(isDark(), 0x0077be, 0x40b4f3); }
QColor ThemeController::tertiary() const { return pick(isDark(), 0x5a5f64, 0xa7abb0); }
QColor ThemeController::fill() const { return pick(isDark(), 0xf2f3f5, 0x2b2d33); }
QColor ThemeController::fillHover() const { return pick(isDark(), 0xe6e8ea, 0x35383f); }
QColor ThemeController::fillPressed() const { return pick(isDark(), 0xd8dadd, 0x41444c); }
QColor ThemeController::placeholderText() const { return pick(isDark(), 0x5f656b, 0xa9adb2); }
QColor ThemeController::disabledText() const { return pick(isDark(), 0x9da2a7, 0x6b7075); }

QVariantMap ThemeController::cardBrushes() const
{
    if (isDark())
        return {{QStringLiteral("CardBackgroundBrush"), QStringLiteral("#FF68768A")},
                {QStringLiteral("SecurePrintBackgroundBrush"), QStringLiteral("#FFCA5010")}};
    return {{QStringLiteral("CardBackgroundBrush"), QStringLiteral("#FFE0F7FA")},
            {QStringLiteral("SecurePrintBackgroundBrush"), QStringLiteral("#FFFFFDE7")}};
}

QColor ThemeController::solid(const QString &kind) const
{
    const bool dark = isDark();
    if (kind == QLatin1String("Secondary"))
        return pick(dark, 0x0077be, 0x0a6aa6);
    if (kind == QLatin1String("Tertiary"))
        return pick(dark, 0x5a5f64, 0x5a5f64);
    if (kind == QLatin1String("Danger"))
        return pick(dark, 0xd52515, 0xc42a1b);
    if (kind == QLatin1String("Warning"))
        return pick(dark, 0xa85a00, 0xa35700);
    if (kind == QLatin1String("Success"))
        return pick(dark, 0x237a2d, 0x237a2d);
    return pick(dark, 0x0064fa, 0x1e6fd9);
}
