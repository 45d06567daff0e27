#pragma once

#include <QString>

#include <optional>

// The envelope of every answer of the print service. A decoded envelope starts as code 0,
// ok false, no message and no data, and takes the values of the keys the answer holds.
template<typename T>
struct ApiResult {
    qint32 code = 0;    // 0 is success; 35003 sign in again; 35004 computer-name conflict
    bool ok = false;    // decoded, read by nobody
    QString msg;        // null when the answer has none
    std::optional<T> data;

    bool operator==(const ApiResult &) const = default;
};
