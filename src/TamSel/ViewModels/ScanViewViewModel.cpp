#include "ScanViewViewModel.h"

#include "MessageBus.h"
#include "Platform.h"
#include "ShellLauncher.h"

#include <QDir>

#include <stdexcept>

ScanViewViewModel::ScanViewViewModel(QObject *parent)
    : ScanViewViewModel(ShellLauncher::system(), defaultScanFolder(), parent)
{
}

ScanViewViewModel::ScanViewViewModel(ShellLauncher &launcher, QString scanFolder, QObject *parent)
    : ViewModelBase(parent), m_launcher(launcher), m_scanFolder(std::move(scanFolder)),
      m_openFolder(new Command([this](const QVariant &) { openScanFolder(); }, {}, this)),
      // The main window makes the desktop shortcut wherever the client runs, so the note holds.
      m_showWindowsShortcut(true)
{
    // Without a word the button would seem to do nothing (a Documents folder out of reach).
    connect(m_openFolder, &Command::failed, this, [](const QString &message) {
        MessageBus::instance().send(QStringLiteral("Toast"), QStringLiteral("无法打开扫描文件夹: ") + message);
    });
}

QString ScanViewViewModel::defaultScanFolder()
{
    return QDir(QString::fromStdString(Platform::knownFolderPath(Platform::KnownFolder::Documents)))
        .filePath(QStringLiteral("TamSel"));
}

void ScanViewViewModel::openScanFolder()
{
    if (!QDir().mkpath(m_scanFolder))
        throw std::runtime_error(("无法创建文件夹 " + QDir::toNativeSeparators(m_scanFolder)).toStdString());
    const QString failure = m_launcher.open(QDir::toNativeSeparators(m_scanFolder));
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
}
