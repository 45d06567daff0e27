/*
 * Supplies the dialog with the real clipboard and browser through Qt. The other settings keep
 * their defaults; computerName stays empty, so the dialog asks Platform for the name.
 */
#include "SystemSignInEnvironment.h"

#include "ApplicationExtensions.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

namespace {

class ApplicationClipboard : public ClipboardReader {
public:
    QCoro::Task<std::optional<QString>> ReadText() override
    {
        // The clipboard belongs to the application's top-level window; none without one.
        if (!ApplicationExtensions::GetTopLevel(QCoreApplication::instance()))
            co_return std::nullopt;
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            co_return std::nullopt;
        co_return clipboard->text();
    }
};

class ShellBrowser : public BrowserOpener {
public:
    bool Open(const QUrl &address) override { return QDesktopServices::openUrl(address); }
};

} // namespace

SignInEnvironment systemSignInEnvironment()
{
    // Static because the environment holds plain pointers: both objects must outlive every dialog
    // that received a copy. All calls share them.
    static ApplicationClipboard clipboard;
    static ShellBrowser browser;
    SignInEnvironment environment;
    environment.clipboard = &clipboard;
    environment.browser = &browser;
    return environment;
}
