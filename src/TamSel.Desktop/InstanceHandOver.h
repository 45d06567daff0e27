#pragma once

#include <QString>

// The sending side of the hand-over between instances: one line of text over the local pipe
// on which a running instance listens while a WeChat sign-in is pending (outside Windows, a
// socket in this user's private runtime folder; see InstancePipeServer).
namespace InstanceHandOver {

inline constexpr const char *PipeName = "CorvaneTamSel_Instance_Pipe";
inline constexpr int ConnectTimeoutMs = 1000;

// Writes `text` and CR LF, UTF-8 without byte-order mark. True when it was written and
// flushed; false on any failure, which is not logged. Returns within about the connect
// time-out plus a bounded write.
bool SendUrlToRunningInstance(const QString &text);

} // namespace InstanceHandOver
