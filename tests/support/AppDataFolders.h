#pragma once

#include <QByteArray>
#include <QDir>
#include <QProcessEnvironment>
#include <QString>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>
#endif

#include <cstdio>
#include <cstdlib>

// Moves this user's application-data folders for a test, in this process and in the processes
// it starts. On Linux the client follows the XDG base directories. Windows' known folders
// follow no variable of their own: the throw-away wine prefix the tests run in
// (scripts/windows-env.sh) points the per-user shell folders at the two variables below, which
// the system expands at every look-up. Elsewhere they would move nothing, so a test stops
// before it could touch the user's own folders.
namespace TestSupport {

enum class AppDataFolder { Roaming, Local };

inline const char *appDataVariable(AppDataFolder folder)
{
#ifdef _WIN32
    return folder == AppDataFolder::Roaming ? "TAMSEL_TEST_APPDATA" : "TAMSEL_TEST_LOCALAPPDATA";
#else
    return folder == AppDataFolder::Roaming ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME";
#endif
}

// The folder as the variable names it: Windows expands it into a path as it stands.
inline QString appDataVariableValue(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

inline void moveAppDataFolder(QProcessEnvironment &environment, AppDataFolder folder, const QString &path)
{
    environment.insert(QString::fromLatin1(appDataVariable(folder)), appDataVariableValue(path));
}

#ifdef _WIN32
inline QString systemAppDataFolder(AppDataFolder folder)
{
    PWSTR path = nullptr;
    QString result;
    if (SUCCEEDED(::SHGetKnownFolderPath(folder == AppDataFolder::Roaming ? FOLDERID_RoamingAppData : FOLDERID_LocalAppData,
                                         KF_FLAG_DONT_VERIFY, nullptr, &path)))
        result = QString::fromWCharArray(path);
    ::CoTaskMemFree(path);
    return result;
}
#endif

// Points one folder of this process at `path` while it lives.
class MovedAppDataFolder {
public:
    MovedAppDataFolder(AppDataFolder folder, const QString &path)
        : m_variable(appDataVariable(folder)), m_previous(qgetenv(m_variable)), m_wasSet(qEnvironmentVariableIsSet(m_variable))
    {
        qputenv(m_variable, appDataVariableValue(path).toUtf8());
#ifdef _WIN32
        if (QDir::cleanPath(systemAppDataFolder(folder)) != QDir::cleanPath(path)) {
            std::fprintf(stderr, "The known folders do not follow %%%s%%: run the tests in the prefix "
                                 "scripts/windows-env.sh makes.\n", m_variable);
            std::abort();
        }
#endif
    }
    ~MovedAppDataFolder()
    {
        if (m_wasSet)
            qputenv(m_variable, m_previous);
        else
            qunsetenv(m_variable);
    }
    MovedAppDataFolder(const MovedAppDataFolder &) = delete;
    MovedAppDataFolder &operator=(const MovedAppDataFolder &) = delete;

private:
    const char *m_variable;
    QByteArray m_previous;
    bool m_wasSet;
};

} // namespace TestSupport
