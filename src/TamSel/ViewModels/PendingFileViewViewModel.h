#pragma once

#include "Command.h"
#include "ListPageViewModel.h"
#include "MessageBus.h"
#include "Models/PendingFile.h"

#include <QCoroTask>
#include <QList>
#include <QVariantList>

#include <vector>

// The page "待取件": the signed-in user's print jobs that wait at a printer, each of which can
// be cancelled. Loads when shown, reloads on "PendingFile" (after a sign-in it asked for) and
// cancels on "CancelJob" from a row's button.
class PendingFileViewViewModel : public ListPageViewModel {
    Q_OBJECT
    // The rows as PendingFile values; replaced as a whole by each successful fetch.
    Q_PROPERTY(QVariantList Files READ FilesForView NOTIFY FilesChanged)
    Q_PROPERTY(Command *RefreshFile READ RefreshFile CONSTANT)

public:
    explicit PendingFileViewViewModel(QObject *parent = nullptr);

    const QList<PendingFile> &Files() const { return m_files; }
    QVariantList FilesForView() const;
    Command *RefreshFile() const { return m_refreshFile; }

    QCoro::Task<> FetchPendingFiles();
    QCoro::Task<> CancelJob(qint64 id);

Q_SIGNALS:
    void FilesChanged();

protected:
    void OnActivated() override;

private:
    QCoro::Task<> reloadOnMessage();
    // The fetch; `askForSignIn` false when the caller starts the sign-in itself.
    QCoro::Task<> fetchFiles(bool askForSignIn);
    void setFiles(QList<PendingFile> files);

    QList<PendingFile> m_files;
    Command *m_refreshFile;
    std::vector<MessageBus::Subscription> m_subscriptions;
};
