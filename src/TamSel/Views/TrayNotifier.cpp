/*
 * Passes a notification to the tray icon while one exists.
 */
#include "TrayNotifier.h"

void TrayNotifier::Show(const QString &title, const QString &text, int durationMs)
{
    if (m_icon)
        m_icon->showMessage(title, text, m_icon->icon(), durationMs);
}
