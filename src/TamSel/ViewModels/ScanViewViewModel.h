#pragma once

#include "Command.h"
#include "ViewModelBase.h"

class ShellLauncher;

// The scan page: how to scan to this computer, and the button that opens the scan folder
// (Documents/TamSel, where received scans are stored).
class ScanViewViewModel : public ViewModelBase {
    Q_OBJECT
    Q_PROPERTY(Command *OpenFolder READ OpenFolder CONSTANT)
    Q_PROPERTY(bool ShowWindowsShortcut READ ShowWindowsShortcut NOTIFY ShowWindowsShortcutChanged)

public:
    explicit ScanViewViewModel(QObject *parent = nullptr);
    ScanViewViewModel(ShellLauncher &launcher, QString scanFolder, QObject *parent = nullptr);

    Command *OpenFolder() const { return m_openFolder; }
    bool ShowWindowsShortcut() const { return m_showWindowsShortcut; }

    static QString defaultScanFolder();

Q_SIGNALS:
    void ShowWindowsShortcutChanged();

private:
    // Creates the folder when it is missing and opens it; a failure goes to the command's
    // failure channel.
    void openScanFolder();

    ShellLauncher &m_launcher;
    QString m_scanFolder;
    Command *m_openFolder;
    bool m_showWindowsShortcut;
};
