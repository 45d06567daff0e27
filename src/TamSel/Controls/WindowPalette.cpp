#include "WindowPalette.h"

#include <QColor>
#include <QGuiApplication>
#include <QVariant>
#include <QWindow>

#include <array>
#include <utility>

namespace WindowPalette {

QPalette of(const QWindow *window)
{
    QPalette palette = QGuiApplication::palette();
    const QObject *quickPalette = window ? window->property("palette").value<QObject *>() : nullptr;
    if (!quickPalette)
        return palette;
    static constexpr std::array<std::pair<const char *, QPalette::ColorGroup>, 3> groups = {{
        {"active", QPalette::Active}, {"inactive", QPalette::Inactive}, {"disabled", QPalette::Disabled}}};
    static constexpr std::array<std::pair<const char *, QPalette::ColorRole>, 17> roles = {{
        {"window", QPalette::Window}, {"windowText", QPalette::WindowText}, {"base", QPalette::Base},
        {"alternateBase", QPalette::AlternateBase}, {"text", QPalette::Text}, {"button", QPalette::Button},
        {"buttonText", QPalette::ButtonText}, {"highlight", QPalette::Highlight},
        {"highlightedText", QPalette::HighlightedText}, {"toolTipBase", QPalette::ToolTipBase},
        {"toolTipText", QPalette::ToolTipText}, {"placeholderText", QPalette::PlaceholderText},
        {"light", QPalette::Light}, {"midlight", QPalette::Midlight}, {"mid", QPalette::Mid},
        {"dark", QPalette::Dark}, {"shadow", QPalette::Shadow}}};
    for (const auto &[groupName, group] : groups) {
        const QObject *colours = quickPalette->property(groupName).value<QObject *>();
        if (!colours)
            continue;
        for (const auto &[roleName, role] : roles) {
            const QColor colour = colours->property(roleName).value<QColor>();
            if (colour.isValid())
                palette.setColor(group, role, colour);
        }
    }
    return palette;
}

} // namespace WindowPalette
