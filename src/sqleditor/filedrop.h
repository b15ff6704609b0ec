#pragma once
// Files dropped on the windows of the SQL editor library from a file manager.
#include <QStringList>

class QMimeData;

// The local files a drag carries; empty when it carries anything else (text, names from the
// object list, a remote address), which then stays the business of the control under it.
[[nodiscard]] QStringList DroppedLocalFiles(const QMimeData* mime);
