#pragma once

#include <QPalette>

class QWindow;

// The colours a Qt Quick window hands its controls (its `palette`, which the client's windows
// draw from the theme), as a widget palette: a widget dialog over the window (Qt's own file
// dialog) then follows the theme too. Gives the application's palette for any other window.
namespace WindowPalette {

QPalette of(const QWindow *window);

} // namespace WindowPalette
