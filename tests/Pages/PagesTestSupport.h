#pragma once

#include "MessageBus.h"
#include "ToastManager.h"
#include "ViewModels/ShellLauncher.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <vector>

namespace PagesTest {

// The shell as the pages see it: records what would have been opened or started.
class FakeLauncher : public ShellLauncher {
public:
    QString open(const QString &target) override
    {
        opened << target;
        return openFailure;
    }
    Elevation startElevated(const QString &program, const QString &arguments) override
    {
        started << program + QLatin1Char(' ') + arguments;
        return {elevatedResult, elevatedResult == ElevatedStart::Started ? QString() : elevatedFailure};
    }

    QStringList opened;
    QStringList started;
    QString openFailure;
    ElevatedStart elevatedResult = ElevatedStart::Started;
    QString elevatedFailure = QStringLiteral("系统找不到指定的文件。");
};

struct Toast {
    QString text;
    NoticeKind kind;
    bool light;
    bool operator==(const Toast &) const = default;
};

class FakeToasts : public ToastManager {
public:
    void Show(const QString &text, NoticeKind kind, bool light) override { shown.push_back({text, kind, light}); }
    std::vector<Toast> shown;
};

// Listens to the given contracts while it lives and keeps every payload as text.
class BusRecorder {
public:
    explicit BusRecorder(const QStringList &contracts = {QStringLiteral("MustLogin"), QStringLiteral("Toast")})
    {
        for (const QString &contract : contracts)
            m_subscriptions.push_back(MessageBus::instance().subscribe(
                contract, [this, contract](const QVariant &payload) { sent[contract] << payload.toString(); }));
    }
    QStringList of(const QString &contract) const
    {
        const auto found = sent.find(contract);
        return found == sent.end() ? QStringList() : found->second;
    }

    std::map<QString, QStringList> sent;

private:
    std::vector<MessageBus::Subscription> m_subscriptions;
};

} // namespace PagesTest
