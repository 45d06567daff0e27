#pragma once

#include "Models/LocalConfig.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The user's settings file, "settings.json" in the roaming application-data folder +
// "CorvaneTamSel". Changed by read-modify-write; every write replaces the file atomically, so
// a failed write leaves the previous file whole.
class ConfigStoreService {
public:
    static QString ConfigDir();
    static QString ConfigFile();

    // Absent when the file is missing, blank, the literal null or unreadable; never throws.
    static QCoro::Task<std::optional<LocalConfig>> LoadConfigAsync();
    // Stores the flag, keeping the other members. A failure is logged, not raised, except that
    // the folder cannot be created.
    static QCoro::Task<> SaveAutoStart(bool autoStart);
    // Stores the account name and the protected form of `password` (given in clear), keeping
    // the flag. Failures as for SaveAutoStart.
    static QCoro::Task<> SaveUserNameAsync(QString userName, QString password);
};
