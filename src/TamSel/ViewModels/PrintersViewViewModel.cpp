#include "PrintersViewViewModel.h"
#include "Delay.h"

#include "GlobalData.h"
#include "Log.h"
#include "MessageBus.h"
#include "ShellLauncher.h"

#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>


#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace {

QList<PrinterItem> initialPrinters()
{
    const auto &user = GlobalData::UserInfo;
    if (!user || !user->printers || user->printers->isEmpty())
        return PrinterItem::Printers();
    // New rows in the "add" state; the sign-in result's own items are not shown.
    QList<PrinterItem> rows;
    for (const PrinterItem &printer : *user->printers)
        rows.append(PrinterItem(printer.printerName, printer.printerIP, 0));
    return rows;
}

bool isUsableHost(const QString &host)
{
    // Anchored at the very end: a plain "$" would also match before a final line feed.
    static const QRegularExpression hostName(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9._-]+")));
    if (hostName.match(host).hasMatch())
        return true;
    // An IPv6 literal, in the characters of one only: the address parser would drop white space
    // around it, and a scope suffix ("%eth0") is no part of a share path.
    static const QRegularExpression ipv6Characters(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f:.]+")));
    if (!ipv6Characters.match(host).hasMatch())
        return false;
    const QHostAddress address(host);
    return address.protocol() == QAbstractSocket::IPv6Protocol;
}

bool holdsControlCharacters(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

PrintersViewViewModel::PrintersViewViewModel(QObject *parent)
    : PrintersViewViewModel(ShellLauncher::system(), PrinterRepairs::system(), parent)
{
}

PrintersViewViewModel::PrintersViewViewModel(ShellLauncher &launcher, PrinterRepairs repairs, QObject *parent)
    : ViewModelBase(parent), m_launcher(launcher), m_repairs(std::move(repairs)), m_printers(initialPrinters())
{
    // The lambdas only hand over to member coroutines, whose frames keep what they need.
    m_addPrinter = new Command([this](const QVariant &path) { return TryAddPrinter(path.toString()); }, {}, this);
    m_fix0x709 = new Command([this](const QVariant &) { TryFix0x709(); }, {}, this);
    m_fixGroupPolicy = new Command([this](const QVariant &) { return TryFixGroupPolicy(); }, {}, this);
    m_fixExtendError = new Command([this](const QVariant &) { return TryFixExtendError(); }, {}, this);
    m_fix0xbcPrinterNotFound = new Command([this](const QVariant &) { return TryFix0x000000bc(); }, {}, this);
}

QVariantList PrintersViewViewModel::PrintersForView() const
{
    QVariantList rows;
    for (const PrinterItem &printer : m_printers) {
        rows.append(QVariantMap{{QStringLiteral("printerName"), printer.printerName},
                                {QStringLiteral("printerIP"), printer.printerIP},
                                {QStringLiteral("Status"), printer.Status},
                                {QStringLiteral("NameAndIP"), printer.NameAndIP}});
    }
    return rows;
}

QString PrintersViewViewModel::hostOfSharePath(const QString &path)
{
    // A share path from the service with a control character anywhere is refused as a whole.
    if (!path.startsWith(QStringLiteral("\\\\")) || holdsControlCharacters(path))
        return {};
    const qsizetype end = path.indexOf(QLatin1Char('\\'), 2);
    if (end < 0)
        return {};
    const QString host = path.mid(2, end - 2);
    return isUsableHost(host) ? host : QString();
}

void PrintersViewViewModel::toast(const QString &text)
{
    MessageBus::instance().send(QStringLiteral("Toast"), text);
}

QCoro::Task<> PrintersViewViewModel::TryAddPrinter(QString path)
{
    const QString host = hostOfSharePath(path);
    _lastClickedPrinterIp = host;
    if (host.trimmed().isEmpty()) {
        toast(QStringLiteral("抱歉，未能自动打开打印机"));
    } else {
        StartAddPrinter(host);
        toast(QStringLiteral("请在打开的窗口双击打印机"));
    }
    // Keeps the add buttons disabled a moment, so a double click opens the host only once.
    co_await delay(std::chrono::milliseconds(AddPrinterSettleMs));
}

void PrintersViewViewModel::StartAddPrinter(const QString &host)
{
    const QString failure = m_launcher.open(QStringLiteral("\\\\") + host);
    if (failure.isEmpty())
        return;
    Log::error("Failed open printer folder", std::make_exception_ptr(std::runtime_error(failure.toStdString())));
    toast(QStringLiteral("打开打印机失败，请检查防火墙: ") + failure);
}

void PrintersViewViewModel::TryFix0x709()
{
    if (_lastClickedPrinterIp.trimmed().isEmpty()) {
        toast(QStringLiteral("请先点击一下添加按钮"));
        return;
    }
    // A guest credential with an empty password for the print host.
    const QString arguments =
        QStringLiteral("/add:") + _lastClickedPrinterIp + QStringLiteral(" /user:Guest /pass:\"\"");
    const ShellLauncher::Elevation start = m_launcher.startElevated(QStringLiteral("cmdkey"), arguments);
    switch (start.result) {
    case ShellLauncher::ElevatedStart::Started:
        break;
    case ShellLauncher::ElevatedStart::Declined:
        toast(QStringLiteral("需要管理员权限才能保存网络凭据。操作已取消。"));
        break;
    case ShellLauncher::ElevatedStart::Failed:
        toast(QStringLiteral("操作失败: ") + start.failure);
        break;
    }
}

QCoro::Task<> PrintersViewViewModel::TryFixGroupPolicy()
{
    // The repair tells the user itself.
    co_await m_repairs.applyInsecureGuestAuthFix();
}

QCoro::Task<> PrintersViewViewModel::TryFixExtendError()
{
    return showRepairText(m_repairs.modifyRegistryExtendError);
}

QCoro::Task<> PrintersViewViewModel::TryFix0x000000bc()
{
    return showRepairText(m_repairs.fix0xbcRpcOverNamedPipes);
}

QCoro::Task<> PrintersViewViewModel::showRepairText(std::function<QCoro::Task<QString>()> repair)
{
    const QString text = co_await repair();
    if (!text.trimmed().isEmpty())
        toast(text);
}
