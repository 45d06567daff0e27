#pragma once

// Whether every text of a window reads against what is drawn behind it: each shown, enabled
// text item's colour (with its opacity) is measured against the colour behind it in the
// rendered window, by the WCAG contrast ratio. Disabled controls are exempt, as in WCAG.
//
// Themes are switched as a user would: the system's palette is swapped (light or dark) and the
// title bar's toggle either follows it or overrides it.

#include <QColor>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <functional>
#include <vector>

namespace Contrast {

inline double channel(double value)
{
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

inline double luminance(const QColor &color)
{
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

inline double ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double Required = 4.5;

// One way of choosing the theme.
struct ThemeCase {
    const char *name;
    bool systemDark;
    // The toggle's variant: 0 follows the system, 1 light, 2 dark (ThemeController::Variant).
    int variant;
    bool dark() const { return variant == 2 || (variant == 0 && systemDark); }
};

inline const std::vector<ThemeCase> &themeCases()
{
    static const std::vector<ThemeCase> cases = {
        {"light-system", false, 0},
        {"dark-system", true, 0},
        {"dark-on-light-system", false, 2},
        {"light-on-dark-system", true, 1},
    };
    return cases;
}

inline QPalette systemPalette(bool dark)
{
    if (!dark)
        return QPalette(QColor(0xef, 0xef, 0xef));
    QPalette palette(QColor(0x35, 0x35, 0x35), QColor(0x2a, 0x2a, 0x2a));
    palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    return palette;
}

// The window's two forms: the system's title bar (Linux), or its own (Windows).
struct Form {
    const char *name;
    bool windows;
};

inline const std::vector<Form> &forms()
{
    static const std::vector<Form> all = {{"linux", false}, {"windows", true}};
    return all;
}

// The picture's name for a scene in one form and theme: "<scene>-<form>-<theme>".
inline QString shotName(const char *scene, const Form &form, const ThemeCase &theme)
{
    return QStringLiteral("%1-%2-%3").arg(QLatin1String(scene), QLatin1String(form.name), QLatin1String(theme.name));
}

// Puts the system and the engine's theme toggle into `themeCase`.
inline void applyTheme(QQmlEngine &engine, const ThemeCase &themeCase)
{
    QGuiApplication::setPalette(systemPalette(themeCase.systemDark));
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport TamSel\nQtObject { property var theme: Theme }", QUrl());
    std::unique_ptr<QObject> holder(component.create());
    if (!holder)
        return;
    QObject *theme = holder->property("theme").value<QObject *>();
    if (theme)
        theme->setProperty("variant", themeCase.variant);
}

inline void restoreSystem(QQmlEngine &engine)
{
    applyTheme(engine, themeCases().front());
    QGuiApplication::setPalette(QPalette());
}

// A text that the look fixes on purpose and that cannot meet the ratio in some theme.
struct KnownException {
    QString text;
    // Exempt only in the dark theme (false: in both).
    bool darkOnly;
    const char *reason;
};

namespace detail {

inline bool isTextItem(const QQuickItem *item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

// A colour glyph ignores the text colour.
inline bool onlyEmoji(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSurrogate() && !c.isSpace() && c.unicode() != 0xfe0f)
            return false;
    }
    return true;
}

// The part of `item` that reaches the window: cut by every clipping ancestor and the window.
inline QRect visibleRect(QQuickItem *item, const QSize &windowSize)
{
    // A text box draws its frame inside its own box: the text lies within the padding.
    const auto padding = [item](const char *side) { return item->property(side).toReal(); };
    QRectF own(0, 0, item->width(), item->height());
    own.adjust(padding("leftPadding"), padding("topPadding"), -padding("rightPadding"), -padding("bottomPadding"));
    QRectF rect = item->mapRectToScene(own);
    for (QQuickItem *ancestor = item->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        if (ancestor->clip())
            rect &= ancestor->mapRectToScene(QRectF(0, 0, ancestor->width(), ancestor->height()));
    }
    rect &= QRectF(QPointF(0, 0), QSizeF(windowSize));
    return rect.toAlignedRect() & QRect(QPoint(0, 0), windowSize);
}

// The colour behind a text: the most common colour on the edge of its box, where glyphs
// rarely reach (colours grouped by their upper five bits).
inline QColor backgroundOf(const QImage &image, const QRect &rect)
{
    QHash<quint32, std::pair<int, std::array<qint64, 3>>> buckets;
    auto add = [&](int x, int y) {
        const QRgb pixel = image.pixel(x, y);
        const quint32 key = ((qRed(pixel) >> 3) << 10) | ((qGreen(pixel) >> 3) << 5) | (qBlue(pixel) >> 3);
        auto &bucket = buckets[key];
        ++bucket.first;
        bucket.second[0] += qRed(pixel);
        bucket.second[1] += qGreen(pixel);
        bucket.second[2] += qBlue(pixel);
    };
    for (int x = rect.left(); x <= rect.right(); ++x) {
        add(x, rect.top());
        add(x, rect.bottom());
    }
    for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
        add(rect.left(), y);
        add(rect.right(), y);
    }
    int best = 0;
    QColor colour;
    for (auto it = buckets.cbegin(); it != buckets.cend(); ++it) {
        if (it->first > best) {
            best = it->first;
            colour = QColor(int(it->second[0] / best), int(it->second[1] / best), int(it->second[2] / best));
        }
    }
    return colour;
}

inline qreal effectiveOpacity(QQuickItem *item)
{
    qreal opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

} // namespace detail

// Every text of `window` below the required ratio, as "text: #fg on #bg = ratio", except the
// known ones. With TAMSEL_SCREENSHOTS naming a folder, the picture measured is kept there as
// `shotName`.png.
inline QStringList lowContrastTexts(QQuickWindow *window, bool dark, const std::vector<KnownException> &known = {},
                                    const QString &shotName = {})
{
    const QImage image = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    if (const QString folder = qEnvironmentVariable("TAMSEL_SCREENSHOTS"); !folder.isEmpty() && !shotName.isEmpty())
        image.save(QStringLiteral("%1/%2.png").arg(folder, shotName));
    QStringList found;
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (!item->isVisible() || !item->isEnabled() || item->opacity() <= 0)
            return;
        if (detail::isTextItem(item)) {
            const QString text = item->property("text").toString().trimmed();
            const QRect rect = detail::visibleRect(item, image.size());
            const bool exempt = std::any_of(known.begin(), known.end(), [&](const KnownException &entry) {
                const bool matches = entry.text.size() > 1 && entry.text.endsWith(QLatin1Char('*'))
                                         ? text.startsWith(entry.text.chopped(1))
                                         : entry.text == text;
                return matches && (!entry.darkOnly || dark);
            });
            if (!text.isEmpty() && !detail::onlyEmoji(text) && !exempt && rect.width() > 2 && rect.height() > 2) {
                const QColor background = detail::backgroundOf(image, rect);
                QColor ink = item->property("color").value<QColor>();
                const qreal alpha = ink.alphaF() * detail::effectiveOpacity(item);
                ink = QColor::fromRgbF(alpha * ink.redF() + (1 - alpha) * background.redF(),
                                       alpha * ink.greenF() + (1 - alpha) * background.greenF(),
                                       alpha * ink.blueF() + (1 - alpha) * background.blueF());
                const double measured = ratio(ink, background);
                if (measured < Required) {
                    found << QStringLiteral("\"%1\": %2 on %3 = %4:1")
                                 .arg(text.left(40), ink.name(), background.name())
                                 .arg(measured, 0, 'f', 2);
                }
            }
        }
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(window->contentItem());
    return found;
}

// The texts whose colours the pages fix (independent of the theme) and that are hard to read in
// one of the themes. A text ending in "*" (other than "*" itself) stands for every text that
// begins with the rest.
inline const std::vector<KnownException> &fixedColours()
{
    static const std::vector<KnownException> known = {
        {QStringLiteral("点击打印后，文件没出现在这里？"), true, "the pending-files hint is black in both themes"},
        {QStringLiteral("微信扫码登录"), true, "the WeChat button's text is dark green (#FF006400) in both themes"},
        {QStringLiteral("打印时别选错哦"), true, "the printers page's hint is green (#FF008000) in both themes"},
        {QStringLiteral("怎么扫描电子版？"), true, "the scan how-to lies on a fixed light blue (#A7F0F8FF)"},
        {QStringLiteral("1、*"), true, "a scan how-to step, on the fixed light blue"},
        {QStringLiteral("2、*"), true, "a scan how-to step, on the fixed light blue"},
        {QStringLiteral("3、*"), true, "a scan how-to step, on the fixed light blue"},
        {QStringLiteral("4、*"), true, "a scan how-to step, on the fixed light blue"},
        {QStringLiteral("5、*"), true, "a scan how-to step, on the fixed light blue"},
        {QStringLiteral("*"), false, "a required field's mark is red as the form draws it; its label beside it reads"},
        {QStringLiteral("(*"), false, "the attachment count is grey (#FF808080) in both themes"},
        {QStringLiteral("×"), false, "an attachment's remove button is red (#FFFF0000) on its white card"},
        {QStringLiteral("扫描下方小程序码，及时获取反馈处理结果"), false, "grey (#FF808080) on the QR card's fixed white"},
    };
    return known;
}

// Checks every text of `window` in both window forms and every theme case; `scene` names the
// pictures and the failures.
inline void expectReadableInEveryTheme(QQmlEngine &engine, QQuickWindow *window, const char *scene)
{
    for (const Form &form : forms()) {
        window->setProperty("windowsForm", form.windows);
        for (const ThemeCase &theme : themeCases()) {
            applyTheme(engine, theme);
            TestSupport::runUntil([] { return false; }, 50);
            const QStringList unreadable = lowContrastTexts(window, theme.dark(), fixedColours(), shotName(scene, form, theme));
            EXPECT_TRUE(unreadable.isEmpty()) << scene << " in " << form.name << " form, " << theme.name << ":\n"
                                              << unreadable.join(QLatin1Char('\n')).toStdString();
        }
    }
}

} // namespace Contrast
