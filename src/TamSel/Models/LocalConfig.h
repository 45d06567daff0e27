#pragma once

#include <QString>

#include <optional>

// What the settings file remembers: the last account, its protected password and the
// start-with-the-computer flag. A new record has both texts absent and the flag cleared.
struct LocalConfig {
    std::optional<QString> LastUserName;
    // The protected form that SimpleCrypto::Encrypt returns, never the password itself.
    std::optional<QString> Pwd;
    bool AutoStart = false;

    bool operator==(const LocalConfig &) const = default;
};
