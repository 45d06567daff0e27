#pragma once

#include "Command.h"
#include "Models/PrinterItem.h"
#include "ViewModelBase.h"

#include <QCoroTask>
#include <QList>
#include <QVariantList>

#include <functional>

class ShellLauncher;

// The printer-sharing repairs the page's buttons run; production uses SystemConfigFixer,
// tests hand their own.
struct PrinterRepairs {
    // Reports through "Toast" itself.
    std::function<QCoro::Task<bool>()> applyInsecureGuestAuthFix;
    // These two yield the text for the user.
    std::function<QCoro::Task<QString>()> modifyRegistryExtendError;
    std::function<QCoro::Task<QString>()> fix0xbcRpcOverNamedPipes;

    static PrinterRepairs system();
};

// The printers page: the signed-in user's printers (or three sample rows), the add button that
// opens a printer's print host in the shell, and the repairs of the Windows faults that stop
// adding one. Everything it tells the user goes on the message bus as "Toast".
class PrintersViewViewModel : public ViewModelBase {
    Q_OBJECT
    // Each row: printerName, printerIP, Status, NameAndIP.
    Q_PROPERTY(QVariantList Printers READ PrintersForView NOTIFY PrintersChanged)
    Q_PROPERTY(Command *AddPrinter READ AddPrinter CONSTANT)
    Q_PROPERTY(Command *Fix0x709 READ Fix0x709 CONSTANT)
    Q_PROPERTY(Command *FixGroupPolicy READ FixGroupPolicy CONSTANT)
    Q_PROPERTY(Command *FixExtendError READ FixExtendError CONSTANT)
    Q_PROPERTY(Command *Fix0xbcPrinterNotFound READ Fix0xbcPrinterNotFound CONSTANT)

public:
    static constexpr int AddPrinterSettleMs = 1000;

    explicit PrintersViewViewModel(QObject *parent = nullptr);
    PrintersViewViewModel(ShellLauncher &launcher, PrinterRepairs repairs, QObject *parent = nullptr);

    const QList<PrinterItem> &Printers() const { return m_printers; }
    QVariantList PrintersForView() const;
    Command *AddPrinter() const { return m_addPrinter; }
    Command *Fix0x709() const { return m_fix0x709; }
    Command *FixGroupPolicy() const { return m_fixGroupPolicy; }
    Command *FixExtendError() const { return m_fixExtendError; }
    Command *Fix0xbcPrinterNotFound() const { return m_fix0xbcPrinterNotFound; }

    // `path` is a row's share path ("\\host\name") or, from the view button, a printer name.
    QCoro::Task<> TryAddPrinter(QString path);
    // Opens "\\host" in the shell; a failure is logged and told, never raised.
    void StartAddPrinter(const QString &host);
    void TryFix0x709();
    QCoro::Task<> TryFixGroupPolicy();
    QCoro::Task<> TryFixExtendError();
    QCoro::Task<> TryFix0x000000bc();

    // The print host of the last add or view press; empty when it gave no usable host.
    QString lastClickedPrinterIp() const { return _lastClickedPrinterIp; }
    // The host of a share path "\\host\…", or empty when there is none or it is not a plain
    // address or host name (nothing else may reach the shell or a credential).
    static QString hostOfSharePath(const QString &path);

Q_SIGNALS:
    void PrintersChanged();

private:
    static void toast(const QString &text);
    QCoro::Task<> showRepairText(std::function<QCoro::Task<QString>()> repair);

    ShellLauncher &m_launcher;
    PrinterRepairs m_repairs;
    QList<PrinterItem> m_printers;
    QString _lastClickedPrinterIp;
    Command *m_addPrinter;
    Command *m_fix0x709;
    Command *m_fixGroupPolicy;
    Command *m_fixExtendError;
    Command *m_fix0xbcPrinterNotFound;
};
