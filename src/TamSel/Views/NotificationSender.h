#pragma once

#include <QString>

// Windows names the sender of a system notification after the application user-model id of
// the process, and an unpackaged program must register that id itself. Without it the balloons
// come from an unnamed application.
namespace NotificationSender {

inline constexpr const char *AppUserModelId = "cn.vrak.tamsel.desktop";
inline constexpr const char *DisplayName = "岚锐泊川打印客户端";

// Registers the id for the current user with the display name and the application's icon,
// which is kept as a file in the local application data folder for the shell to read. Needs
// the application's resources; a failure is logged and the start goes on. Windows only.
void Register();

} // namespace NotificationSender
