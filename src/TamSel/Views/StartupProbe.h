#pragma once

class QQuickWindow;

// For the start-up benchmark and the screenshot of scripts/run.sh. When TAMSEL_STARTUP_PROBE is
// set, milestones go to standard output as one line each ("splash shown", "splash finished",
// "main window shown"); when TAMSEL_SCREENSHOT names a file, a picture of the main window is
// saved there a moment after its first frame.
namespace StartupProbe {

void mark(const char *milestone);
// Marks `milestone` at the window's first frame.
void markFirstFrame(QQuickWindow *window, const char *milestone);
void screenshotAfterFirstFrame(QQuickWindow *mainWindow);

} // namespace StartupProbe
