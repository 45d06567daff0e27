#pragma once

class QQuickWindow;

// For the start-up benchmark and the screenshot of scripts/run.sh: when TAMSEL_STARTUP_PROBE is
// set, prints "main window shown" on standard output at the main window's first frame; when
// TAMSEL_SCREENSHOT names a file, saves a picture of the window there a moment later.
namespace StartupProbe {

void watch(QQuickWindow *mainWindow);

} // namespace StartupProbe
