#pragma once

#include <QString>

enum class NoticeKind { Information, Success, Warning, Error };

// The main window's in-app notification host (cards at the top right, at most 3 at a time).
// The main view hands its host to the main view model; tests hand a fake.
class NotificationManager {
public:
    // Cards shown without a lifetime of their own close after the host's default of 3 s.
    static constexpr int DefaultExpirationMs = 3000;

    virtual ~NotificationManager() = default;
    virtual void Show(const QString &title, const QString &content, NoticeKind kind,
                      int expirationMs = DefaultExpirationMs) = 0;
};
