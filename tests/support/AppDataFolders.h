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

// Moves this user's application-data folders (and Documents) for a test, in this process and in
// the processes it starts. On Linux the client follows the XDG base directories. Windows' known
// folders follow no variable of their own: the throw-away wine prefix the tests run in
// (scripts/windows-env.sh) points the per-user shell folders at the variables below, which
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

// Sets one variable of this process while it lives, and puts back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char *name, const QString &value)
        : m_name(name), m_previous(qgetenv(name)), m_wasSet(qEnvironmentVariableIsSet(name))
    {
        qputenv(m_name, value.toUtf8());
    }
    ~ScopedVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    const char *m_name;
    QByteArray m_previous;
    bool m_wasSet;
};

#ifdef _WIN32
inline void stopUnlessTheFolderFollowed(REFKNOWNFOLDERID id, const QString &path, const char *variable)
{
    PWSTR found = nullptr;
    QString result;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &found)))
        result = QString::fromWCharArray(found);
    ::CoTaskMemFree(found);
    if (QDir::cleanPath(result) != QDir::cleanPath(path)) {
        std::fprintf(stderr, "The known folders do not follow %%%s%%: run the tests in the prefix "
                             "scripts/windows-env.sh makes.\n", variable);
        std::abort();
    }
}
#endif

// Points one folder of this process at `path` while it lives.
class MovedAppDataFolder {
public:
    MovedAppDataFolder(AppDataFolder folder, const QString &path) : m_variable(appDataVariable(folder), appDataVariableValue(path))
    {
#ifdef _WIN32
        stopUnlessTheFolderFollowed(folder == AppDataFolder::Roaming ? FOLDERID_RoamingAppData : FOLDERID_LocalAppData,
                                    path, appDataVariable(folder));
#endif
    }

private:
    ScopedVariable m_variable;
};

// Points this process's Documents folder at `<home>/Documents` while it lives (the folder must
// exist). Linux: with no user-dirs.dirs the client takes ~/Documents, so HOME moves. Windows:
// the prefix's shell folder "Personal" names TAMSEL_TEST_DOCUMENTS.
class MovedDocumentsFolder {
public:
#ifdef _WIN32
    explicit MovedDocumentsFolder(const QString &home)
        : m_variable("TAMSEL_TEST_DOCUMENTS", QDir::toNativeSeparators(home + QStringLiteral("/Documents")))
    {
        stopUnlessTheFolderFollowed(FOLDERID_Documents, home + QStringLiteral("/Documents"), "TAMSEL_TEST_DOCUMENTS");
    }
#else
    explicit MovedDocumentsFolder(const QString &home) : m_variable("HOME", home) {}
#endif

private:
    ScopedVariable m_variable;
};

} // namespace TestSupport
