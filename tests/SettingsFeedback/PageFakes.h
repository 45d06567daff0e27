/*
 * Replaces what the page view models depend on with scripted objects that tests can inspect, and
 * records messages sent over the bus. A test fills in the public fields or the script, hands the
 * object to a view model and afterwards reads what was recorded. The coroutines await nothing, so
 * they run to their end in one go, and a failure reaches the caller as an exception when the task
 * is awaited.
 */
#pragma once

#include "MessageBus.h"
#include "ToastManager.h"
#include "ViewModels/AttachmentPicker.h"
#include "ViewModels/SubscriptionImage.h"
#include "ViewModels/UpdateSession.h"

#include <QFileInfo>
#include <QStringList>

#include <map>
#include <stdexcept>
#include <vector>

namespace PageTest {

struct Toast {
    QString text;
    NoticeKind kind;
    // Lets a test compare text and kind in a single expectation.
    bool operator==(const Toast &) const = default;
};

class FakeToasts : public ToastManager {
public:
    void Show(const QString &text, NoticeKind kind, bool) override { shown.push_back({text, kind}); }
    std::vector<Toast> shown;
};

// Listens to "Toast" and "MustLogin" while it lives and keeps every payload as text.
class BusRecorder {
public:
    // The callbacks hold this object's address, so a recorder must stay where it was built. The
    // contract name is captured by value because the loop variable is gone when a message arrives.
    BusRecorder()
    {
        for (const QString &contract : {QStringLiteral("Toast"), QStringLiteral("MustLogin")})
            m_subscriptions.push_back(MessageBus::instance().subscribe(
                contract, [this, contract](const QVariant &payload) { m_sent[contract] << payload.toString(); }));
    }
    // A contract without messages gives an empty list; at() alone would throw.
    QStringList of(const QString &contract) const { return m_sent.count(contract) ? m_sent.at(contract) : QStringList(); }

private:
    std::map<QString, QStringList> m_sent;
    std::vector<MessageBus::Subscription> m_subscriptions;
};

// Hands back the files it was given, as the user would have chosen them.
class FakePicker : public AttachmentPicker {
public:
    Availability availability() const override { return state; }
    QCoro::Task<QList<PickedFile>> pickFiles(QString title, QList<Filter> filters) override
    {
        // Title and filters are stored before the failure check, so they can be read after a
        // failed pick too.
        lastTitle = title;
        lastFilters = filters;
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        QList<PickedFile> files;
        for (const QString &path : choice)
            files.append({path, QFileInfo(path).fileName()});
        co_return files;
    }
    // An empty file gives 0 and a missing one gives no value, so callers can tell them apart.
    QCoro::Task<std::optional<qint64>> fileSize(PickedFile file) override
    {
        const QFileInfo info(file.localPath);
        co_return info.exists() ? std::optional<qint64>(info.size()) : std::nullopt;
    }

    Availability state = Availability::Available;
    QStringList choice;
    QString failure;
    QString lastTitle;
    QList<Filter> lastFilters;
};

class FakeQrImage : public SubscriptionImageSource {
public:
    QCoro::Task<QByteArray> download() override
    {
        // Counted before the failure check, so failed downloads are included.
        ++downloads;
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        co_return bytes;
    }
    QByteArray bytes;
    QString failure;
    int downloads = 0;
};

// One scripted update run; `steps` records what the page asked for, in order.
class FakeUpdateSession : public UpdateSession {
public:
    struct Script {
        // No value means that the check finds no newer release.
        std::optional<QString> release;
        std::function<void()> failCheck; // throws when set
        // Not owned: the list must outlive the session. With null, nothing is recorded.
        QStringList *steps = nullptr;
    };
    explicit FakeUpdateSession(Script script) : m_script(std::move(script)) {}

    QCoro::Task<std::optional<QString>> CheckForUpdatesAsync() override
    {
        record(QStringLiteral("check"));
        if (m_script.failCheck)
            m_script.failCheck();
        co_return m_script.release;
    }
    QCoro::Task<> DownloadUpdatesAsync() override
    {
        record(QStringLiteral("download"));
        co_return;
    }
    QCoro::Task<> ApplyUpdatesAndRestart() override
    {
        record(QStringLiteral("apply"));
        co_return;
    }

private:
    void record(const QString &step)
    {
        if (m_script.steps)
            *m_script.steps << step;
    }
    Script m_script;
};

} // namespace PageTest
