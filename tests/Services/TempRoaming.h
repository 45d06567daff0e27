#pragma once

#include "AppDataFolders.h"

#include <QTemporaryDir>

#include <memory>

// Points the roaming application-data folder at a fresh temporary folder for one test.
class TempRoaming {
public:
    TempRoaming()
        : m_dir(std::make_unique<QTemporaryDir>()),
          m_moved(std::make_unique<TestSupport::MovedAppDataFolder>(TestSupport::AppDataFolder::Roaming, m_dir->path()))
    {
    }

    QString path() const { return m_dir->path(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestSupport::MovedAppDataFolder> m_moved;
};
