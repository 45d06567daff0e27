#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

// Points the roaming application-data folder at a fresh temporary folder for one test.
class TempRoaming {
public:
    TempRoaming() : m_dir(std::make_unique<QTemporaryDir>())
    {
        m_previous = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir->path().toUtf8());
    }
    ~TempRoaming() { qputenv("XDG_CONFIG_HOME", m_previous); }

    QString path() const { return m_dir->path(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_previous;
};
