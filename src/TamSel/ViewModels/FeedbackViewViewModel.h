#pragma once

#include "AttachmentListModel.h"
#include "AttachmentPicker.h"
#include "Command.h"
#include "PageToasts.h"
#include "SubscriptionImage.h"
#include "ViewModelBase.h"

#include <QByteArray>
#include <QCoroTask>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

// The feedback page: a category, a description and up to five attached files sent to the
// print service, then a QR code with which the user subscribes to the answer.
class FeedbackViewViewModel : public ViewModelBase {
    Q_OBJECT
    Q_PROPERTY(QStringList FeedbackTypes READ FeedbackTypes CONSTANT)
    Q_PROPERTY(bool ShowQrCodeDialog READ ShowQrCodeDialog WRITE setShowQrCodeDialog NOTIFY ShowQrCodeDialogChanged)
    // The QR code as an address an image element shows (a data address of the image file),
    // empty while none is loaded.
    Q_PROPERTY(QUrl QrCodeImage READ QrCodeImage NOTIFY QrCodeImageChanged)
    Q_PROPERTY(QString SelectedCategory READ SelectedCategory WRITE setSelectedCategory NOTIFY SelectedCategoryChanged)
    Q_PROPERTY(QString Description READ Description WRITE setDescription NOTIFY DescriptionChanged)
    Q_PROPERTY(AttachmentListModel *Attachments READ Attachments CONSTANT)
    Q_PROPERTY(QString StatusMessage READ StatusMessage WRITE setStatusMessage NOTIFY StatusMessageChanged)
    Q_PROPERTY(bool IsSubmitEnabled READ IsSubmitEnabled WRITE setIsSubmitEnabled NOTIFY IsSubmitEnabledChanged)
    Q_PROPERTY(Command *AddAttachmentCommand READ AddAttachmentCommand CONSTANT)
    Q_PROPERTY(Command *RemoveAttachmentCommand READ RemoveAttachmentCommand CONSTANT)
    Q_PROPERTY(Command *Submit READ Submit CONSTANT)
    Q_PROPERTY(Command *ResetForm READ ResetForm CONSTANT)
    Q_PROPERTY(Command *CloseQrCodeDialog READ CloseQrCodeDialog CONSTANT)

public:
    static constexpr int MaxAttachments = 5;

    // The file picker is the window's and comes from the view side; the image source and the
    // log folder default to the service's image and the application log.
    struct Services {
        std::shared_ptr<AttachmentPicker> picker;
        std::shared_ptr<SubscriptionImageSource> qrImage;
        QString logFolder;
    };

    explicit FeedbackViewViewModel(QObject *parent = nullptr);
    explicit FeedbackViewViewModel(Services services, QObject *parent = nullptr);

    QStringList FeedbackTypes() const { return m_feedbackTypes; }
    bool ShowQrCodeDialog() const { return m_showQrCodeDialog; }
    void setShowQrCodeDialog(bool value)
    {
        setField(m_showQrCodeDialog, value, &FeedbackViewViewModel::ShowQrCodeDialogChanged);
    }
    QUrl QrCodeImage() const { return m_qrCodeImage; }
    QString SelectedCategory() const { return m_selectedCategory; }
    void setSelectedCategory(const QString &value)
    {
        setField(m_selectedCategory, value, &FeedbackViewViewModel::SelectedCategoryChanged);
    }
    QString Description() const { return m_description; }
    void setDescription(const QString &value) { setField(m_description, value, &FeedbackViewViewModel::DescriptionChanged); }
    AttachmentListModel *Attachments() const { return m_attachments; }
    QString StatusMessage() const { return m_statusMessage; }
    void setStatusMessage(const QString &value)
    {
        setField(m_statusMessage, value, &FeedbackViewViewModel::StatusMessageChanged);
    }
    bool IsSubmitEnabled() const { return m_isSubmitEnabled; }
    void setIsSubmitEnabled(bool value)
    {
        setField(m_isSubmitEnabled, value, &FeedbackViewViewModel::IsSubmitEnabledChanged);
    }

    Command *AddAttachmentCommand() const { return m_addAttachmentCommand; }
    Command *RemoveAttachmentCommand() const { return m_removeAttachmentCommand; }
    Command *Submit() const { return m_submit; }
    Command *ResetForm() const { return m_resetForm; }
    Command *CloseQrCodeDialog() const { return m_closeQrCodeDialog; }

    ToastManager *toastManager() const { return m_toasts.manager(); }
    void setToastManager(ToastManager *manager) { m_toasts.setManager(manager); }
    Q_INVOKABLE void attachToastHost(QObject *host) { m_toasts.attach(host); }
    // The page loads nothing when it is shown; the view's hand-over calls this all the same.
    Q_INVOKABLE void Activate() {}
    void setPicker(std::shared_ptr<AttachmentPicker> picker) { m_services.picker = std::move(picker); }

    QCoro::Task<> AddAttachmentAsync();
    void RemoveAttachment(const FeedbackAttachment &attachment);
    QCoro::Task<qint64> GetFileSizeAsync(AttachmentPicker::PickedFile file);
    // The image file's own address when it decodes as an image, else empty.
    static QCoro::Task<QUrl> LoadImagePreviewAsync(QString filePath);
    void TryResetFrom();
    void CloseQRDialog();

    QCoro::Task<> SubmitFeedback();
    QCoro::Task<QString> GetRecentLogData();
    QCoro::Task<> LoadQrCodeImageAsync();

Q_SIGNALS:
    void ShowQrCodeDialogChanged();
    void QrCodeImageChanged();
    void SelectedCategoryChanged();
    void DescriptionChanged();
    void StatusMessageChanged();
    void IsSubmitEnabledChanged();

private:
    QCoro::Task<> addPicked(QList<AttachmentPicker::PickedFile> files);

    Services m_services;
    PageToasts m_toasts;
    const QStringList m_feedbackTypes;
    bool m_showQrCodeDialog = false;
    QUrl m_qrCodeImage;
    QString m_selectedCategory;
    QString m_description;
    AttachmentListModel *m_attachments;
    QString m_statusMessage;
    bool m_isSubmitEnabled = true;
    Command *m_addAttachmentCommand;
    Command *m_removeAttachmentCommand;
    Command *m_submit;
    Command *m_resetForm;
    Command *m_closeQrCodeDialog;
};
