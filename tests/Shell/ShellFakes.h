#pragma once

#include "MessageBus.h"
#include "NotificationManager.h"
#include "ViewModels/MainViewModel.h"
#include "ViewModels/NetworkCheck.h"

#include <QObject>
#include <QVariant>

#include <memory>
#include <vector>

// A dialog view model: closes when the test says so.
class FakeDialogViewModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void finish(const QVariant &result) { Q_EMIT RequestClose(result); }
Q_SIGNALS:
    void RequestClose(const QVariant &result);
};

// A page view model that listens on the bus, as the real pages do.
class FakePageViewModel : public QObject {
    Q_OBJECT
public:
    explicit FakePageViewModel(QString key, int *heard = nullptr)
        : key(std::move(key)),
          subscription(MessageBus::instance().subscribe(QStringLiteral("CancelJob"),
                                                        [heard](const QVariant &) {
                                                            if (heard)
                                                                ++*heard;
                                                        }))
    {
    }
    QString key;
    MessageBus::Subscription subscription;
};

struct ShownNotice {
    QString content;
    NoticeKind kind;
    int expirationMs;
};

class FakeNotificationManager : public NotificationManager {
public:
    void Show(const QString &, const QString &content, NoticeKind kind, int expirationMs) override
    {
        shown.push_back({content, kind, expirationMs});
    }
    std::vector<ShownNotice> shown;
};

inline NetworkInterfaceInfo ethernet(const QString &address = QStringLiteral("192.168.1.20"))
{
    return {QStringLiteral("eth0"), QStringLiteral("Ethernet"), true, {QHostAddress(address)}};
}

// Factories that make fake pages and dialogs and report a network the test controls.
struct FakeWorld {
    QList<NetworkInterfaceInfo> interfaces{ethernet()};
    std::vector<FakeDialogViewModel *> dialogs;
    std::vector<QString> pagesMade;
    int pageHeardCancel = 0;
    bool loginDialogExists = true;

    MainViewModel::Factories factories()
    {
        return {
            .page = [this](const QString &key) -> QObject * {
                pagesMade.push_back(key);
                return new FakePageViewModel(key, &pageHeardCancel);
            },
            .feedbackPage = [this]() -> QObject * {
                pagesMade.push_back(QStringLiteral("Feedback"));
                return new FakePageViewModel(QStringLiteral("Feedback"));
            },
            .loginDialog = [this]() -> QObject * { return makeDialog(); },
            .passwordChangeDialog = [this]() -> QObject * { return makeDialog(); },
            .networkInterfaces = [this] { return interfaces; },
        };
    }

    QObject *makeDialog()
    {
        if (!loginDialogExists)
            return nullptr;
        auto *dialog = new FakeDialogViewModel;
        dialogs.push_back(dialog);
        return dialog;
    }
};
