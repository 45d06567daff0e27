#pragma once

#include "NativeNotifier.h"

#include <QPointer>
#include <QSystemTrayIcon>

// The system's notifications, shown as the tray icon's message balloon (a Windows toast on
// Windows). Without a tray (a bare X server, offscreen) nothing shows and nothing fails.
class TrayNotifier : public NativeNotifier {
public:
    void setTrayIcon(QSystemTrayIcon *icon) { m_icon = icon; }
    void Show(const QString &title, const QString &text, int durationMs) override;

private:
    QPointer<QSystemTrayIcon> m_icon;
};
