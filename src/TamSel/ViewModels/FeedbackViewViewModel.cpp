#include "FeedbackViewViewModel.h"

#include "API.h"
#include "Log.h"
#include "LoggingConfiguration.h"
#include "RecentLog.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPointer>

#include <stdexcept>

namespace {

const QString SubmitFailed = QStringLiteral("抱歉，提交失败: ");
const QStringList ImageExtensions = {QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
                                     QStringLiteral(".gif"), QStringLiteral(".bmp")};

QStringList categories()
{
    return {QStringLiteral("请选择"),
            QStringLiteral("客户端没显示微信登录二维码"),
            QStringLiteral("添加打印机失败"),
            QStringLiteral("点击打印后小程序上没有待取件文件"),
            QStringLiteral("智慧屏上姓名区域红色显示了"),
            QStringLiteral("打印机不工作-卡纸"),
            QStringLiteral("打印机不工作-缺墨"),
            QStringLiteral("打印机不工作-无法开机"),
            QStringLiteral("刷卡/扫码后打不出来"),
            QStringLiteral("其他问题")};
}

QList<AttachmentPicker::Filter> pickerFilters()
{
    return {{QStringLiteral("图片文件"),
             {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.gif"),
              QStringLiteral("*.bmp")},
             {QStringLiteral("image/*")},
             {QStringLiteral("public.image")}},
            {QStringLiteral("所有文件"), {QStringLiteral("*")}, {}, {}}};
}

// The extension with its dot, as the file name ends ("" when it has none).
QString extensionOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace

FeedbackViewViewModel::FeedbackViewViewModel(QObject *parent) : FeedbackViewViewModel(Services{}, parent) {}

FeedbackViewViewModel::FeedbackViewViewModel(Services services, QObject *parent)
    : ViewModelBase(parent), m_services(std::move(services)), m_feedbackTypes(categories()),
      m_attachments(new AttachmentListModel(this))
{
    if (!m_services.qrImage)
        m_services.qrImage = std::make_shared<HttpSubscriptionImage>();
    if (m_services.logFolder.isEmpty())
        m_services.logFolder = LoggingConfiguration::GetLogDirectory();

    m_addAttachmentCommand = new Command([this](const QVariant &) { return AddAttachmentAsync(); }, {}, this);
    m_removeAttachmentCommand = new Command(
        [this](const QVariant &attachment) {
            if (attachment.canConvert<FeedbackAttachment>())
                RemoveAttachment(attachment.value<FeedbackAttachment>());
        },
        {}, this);
    m_submit = new Command([this](const QVariant &) { return SubmitFeedback(); }, {}, this);
    m_resetForm = new Command([this](const QVariant &) { TryResetFrom(); }, {}, this);
    m_closeQrCodeDialog = new Command([this](const QVariant &) { CloseQRDialog(); }, {}, this);
}

QCoro::Task<> FeedbackViewViewModel::AddAttachmentAsync()
{
    QPointer<FeedbackViewViewModel> self(this);
    try {
        const std::shared_ptr<AttachmentPicker> picker = m_services.picker;
        if (!picker || picker->availability() == AttachmentPicker::Availability::NoWindow)
            co_return;
        if (picker->availability() == AttachmentPicker::Availability::NoPicker) {
            m_toasts.show(QStringLiteral("抱歉，当前平台不支持选择文件"), NoticeKind::Error);
            co_return;
        }
        const QList<AttachmentPicker::PickedFile> files =
            co_await picker->pickFiles(QStringLiteral("选择附件"), pickerFilters());
        if (!self)
            co_return;
        if (files.size() > MaxAttachments) {
            m_toasts.show(QStringLiteral("最多支持选择5个文件哦"), NoticeKind::Error);
            co_return;
        }
        co_await addPicked(files);
    } catch (...) {
        if (self)
            setStatusMessage(QStringLiteral("添加附件失败: ") + Log::describe(std::current_exception()));
    }
}

QCoro::Task<> FeedbackViewViewModel::addPicked(QList<AttachmentPicker::PickedFile> files)
{
    QPointer<FeedbackViewViewModel> self(this);
    for (const AttachmentPicker::PickedFile &file : files) {
        if (m_attachments->count() >= MaxAttachments) {
            m_toasts.show(QStringLiteral("最多支持选择5个文件，后续文件已被舍弃"), NoticeKind::Error);
            co_return;
        }
        FeedbackAttachment attachment;
        attachment.FilePath = file.localPath;
        attachment.FileName = file.name;
        attachment.FileSize = co_await GetFileSizeAsync(file);
        attachment.Preview = co_await LoadImagePreviewAsync(attachment.FilePath);
        if (!self)
            co_return;
        m_attachments->append(std::move(attachment));
    }
}

QCoro::Task<qint64> FeedbackViewViewModel::GetFileSizeAsync(AttachmentPicker::PickedFile file)
{
    try {
        if (m_services.picker) {
            const std::optional<qint64> size = co_await m_services.picker->fileSize(std::move(file));
            co_return size.value_or(0);
        }
    } catch (...) {
    }
    co_return 0;
}

QCoro::Task<QUrl> FeedbackViewViewModel::LoadImagePreviewAsync(QString filePath)
{
    if (!ImageExtensions.contains(extensionOf(filePath).toLower()))
        co_return QUrl();
    // Decoded once to know it is an image; the view shows it from the file, scaled down.
    QImageReader reader(filePath);
    if (reader.read().isNull())
        co_return QUrl();
    co_return QUrl::fromLocalFile(filePath);
}

void FeedbackViewViewModel::RemoveAttachment(const FeedbackAttachment &attachment)
{
    m_attachments->remove(attachment);
}

void FeedbackViewViewModel::TryResetFrom()
{
    setStatusMessage(QString());
    setSelectedCategory(QString());
    setDescription(QString());
    m_attachments->clear();
    setIsSubmitEnabled(true);
}

void FeedbackViewViewModel::CloseQRDialog()
{
    setShowQrCodeDialog(false);
}

QCoro::Task<> FeedbackViewViewModel::SubmitFeedback()
{
    if (m_selectedCategory.trimmed().isEmpty()) {
        m_toasts.show(QStringLiteral("请选择类别"), NoticeKind::Warning);
        co_return;
    }
    if (m_description.trimmed().isEmpty()) {
        m_toasts.show(QStringLiteral("请填写描述"), NoticeKind::Warning);
        co_return;
    }
    QPointer<FeedbackViewViewModel> self(this);
    setIsSubmitEnabled(false);
    setStatusMessage(QStringLiteral("正在提交反馈..."));
    try {
        const QString logExcerpt = co_await GetRecentLogData();
        if (!self)
            co_return;
        // Read now, not when "提交" was pressed: a reset meanwhile empties what is sent.
        QStringList paths;
        for (const FeedbackAttachment &attachment : m_attachments->items())
            paths << attachment.FilePath;
        const auto answer = co_await API::SubmitFeedbackAsync(m_selectedCategory, m_description, paths, logExcerpt);
        if (!self)
            co_return;
        if (!answer) {
            m_toasts.show(SubmitFailed + QStringLiteral("未知错误"), NoticeKind::Error);
        } else if (answer->code != 0) {
            m_toasts.show(SubmitFailed + answer->msg, NoticeKind::Error);
        } else {
            m_toasts.show(QStringLiteral("感谢您的反馈，我们会尽快处理"), NoticeKind::Success);
            TryResetFrom();
            co_await LoadQrCodeImageAsync();
            if (!self)
                co_return;
            setShowQrCodeDialog(true);
        }
    } catch (...) {
        Log::error("Failed submit feedback", std::current_exception());
        if (self)
            m_toasts.show(SubmitFailed + Log::describe(std::current_exception()), NoticeKind::Error);
    }
    if (!self)
        co_return;
    setIsSubmitEnabled(true);
    setStatusMessage(QString());
}

QCoro::Task<QString> FeedbackViewViewModel::GetRecentLogData()
{
    return RecentLog::readExcerptAsync(m_services.logFolder);
}

QCoro::Task<> FeedbackViewViewModel::LoadQrCodeImageAsync()
{
    QPointer<FeedbackViewViewModel> self(this);
    const std::shared_ptr<SubscriptionImageSource> source = m_services.qrImage;
    try {
        const QByteArray bytes = co_await source->download();
        QImage image;
        if (!image.loadFromData(bytes))
            throw std::runtime_error("the subscription image cannot be decoded");
        if (!self)
            co_return;
        // The image element reads the file's own bytes from a data address and finds its format.
        m_qrCodeImage = QUrl(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64()));
        Q_EMIT QrCodeImageChanged();
        Log::info("QR code image loaded successfully");
    } catch (...) {
        Log::error("Failed to load QR code image", std::current_exception());
        if (self)
            m_toasts.show(QStringLiteral("加载二维码失败，请稍后重试"), NoticeKind::Warning);
    }
}
