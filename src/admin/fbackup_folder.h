#pragma once
// The default backup folder read for a user's action in the backup and restore windows.
#include <QString>

class Connection;

// A failure is told as the default folder not read, with the server's text, and ends the
// action (SilentAbort).
[[nodiscard]] QString readBackupFolder(Connection& db);
