#pragma once

#include "NotificationManager.h"

#include <QString>

// A window's toast host: short notices that disappear after 3 s, at most 3 at a time. A page
// view hands the window's one toast manager to its view model; until then toasts are skipped.
class ToastManager {
public:
    virtual ~ToastManager() = default;
    // `light` gives the toast the style class "Light".
    virtual void Show(const QString &text, NoticeKind kind, bool light = false) = 0;
};
