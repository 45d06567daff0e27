#include "PendingFileViewViewModel.h"

#include "API.h"
#include "FireAndForget.h"
#include "Log.h"

#include <QPointer>

#include <stdexcept>

namespace {

const QString PageName = QStringLiteral("PendingFile");
} // namespace

PendingFileViewViewModel::PendingFileViewViewModel(QObject *parent) : ListPageViewModel(parent)
{
    m_refreshFile = new Command([this](const QVariant &) { return FetchPendingFiles(); }, {}, this);
    connect(m_refreshFile, &Command::failed, this, [this](const QString &) {
        showToast(QStringLiteral("加载待处理文件失败"), NoticeKind::Error, true);
    });

    MessageBus &bus = MessageBus::instance();
    m_subscriptions.push_back(bus.subscribe(PageName, [this](const QVariant &) {
        fireAndForget(reloadOnMessage());
    }));
    m_subscriptions.push_back(bus.subscribe(QStringLiteral("CancelJob"), [this](const QVariant &payload) {
        fireAndForget(CancelJob(payload.toLongLong()));
    }));
}

QVariantList PendingFileViewViewModel::FilesForView() const
{
    QVariantList rows;
    rows.reserve(m_files.size());
    for (const PendingFile &file : m_files)
        rows.append(QVariant::fromValue(file));
    return rows;
}

void PendingFileViewViewModel::setFiles(QList<PendingFile> files)
{
    m_files = std::move(files);
    Q_EMIT FilesChanged();
}

void PendingFileViewViewModel::OnActivated()
{
    m_refreshFile->execute();
}

QCoro::Task<> PendingFileViewViewModel::reloadOnMessage()
{
    try {
        co_await FetchPendingFiles();
    } catch (...) {
        Log::error("处理待处理文件失败", std::current_exception());
    }
}

QCoro::Task<> PendingFileViewViewModel::FetchPendingFiles()
{
    return fetchFiles(true);
}

QCoro::Task<> PendingFileViewViewModel::fetchFiles(bool askForSignIn)
{
    const std::optional<QString> token = signedInToken();
    if (!token) {
        MessageBus::instance().send(QStringLiteral("MustLogin"), PageName);
        co_return;
    }
    QPointer<PendingFileViewViewModel> self(this);
    setIsLoading(true);
    try {
        const auto answer = co_await API::ListPendingFiles(*token);
        if (!self)
            co_return;
        if (!answer) {
            showToast(QStringLiteral("获取文件列表失败"), NoticeKind::Error);
        } else if (answer->code == 0) {
            if (!answer->data)
                throw std::runtime_error("the answer holds no list");
            setFiles(*answer->data);
        } else if (answer->code == MustSignInAgain && askForSignIn) {
            MessageBus::instance().send(QStringLiteral("MustLogin"), PageName);
        }
    } catch (...) {
        Log::error("Failed to fetch pending files", std::current_exception());
    }
    if (self)
        setIsLoading(false);
}

QCoro::Task<> PendingFileViewViewModel::CancelJob(qint64 id)
{
    QPointer<PendingFileViewViewModel> self(this);
    try {
        setIsLoading(true);
        const auto answer = co_await API::CancelJob(id);
        if (!self)
            co_return;
        // The whole fetch, also when an activation fetch is still under way; an expired
        // sign-in is asked for once, below.
        co_await fetchFiles(!asksForSignIn(answer));
        if (!self)
            co_return;
        tellCancelOutcome(answer, PageName);
    } catch (...) {
        if (self)
            showToast(QStringLiteral("取消失败"), NoticeKind::Error);
        Log::error("Failed to cancel job", std::current_exception());
    }
    if (self)
        setIsLoading(false);
}
