#pragma once

#include <QString>

// The operating system's own notifications (on Windows a toast from the tray icon's
// application). Behind an interface so tests can see what would have been shown.
class NativeNotifier {
public:
    virtual ~NativeNotifier() = default;
    virtual void Show(const QString &title, const QString &text, int durationMs) = 0;
};
