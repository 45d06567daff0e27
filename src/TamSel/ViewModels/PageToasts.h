#pragma once

#include "ToastManager.h"

#include <QObject>

// The window's toast manager as a page view model holds it: handed over by the page view, not
// owned, and until it is there the page's toasts are skipped.
class PageToasts {
public:
    ToastManager *manager() const { return m_manager; }
    void setManager(ToastManager *manager) { m_manager = manager; }
    // QML passes the window's toast host; anything that is no toast manager counts as none.
    void attach(QObject *host) { m_manager = dynamic_cast<ToastManager *>(host); }

    void show(const QString &text, NoticeKind kind) const
    {
        if (m_manager)
            m_manager->Show(text, kind);
    }

private:
    ToastManager *m_manager = nullptr;
};
