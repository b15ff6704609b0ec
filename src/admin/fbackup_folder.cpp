/*
 * Reads the default backup folder and lets RunRead report a failure under one message.
 */
#include "admin/fbackup_folder.h"

#include "admin/fbackup_load.h"
#include "core/widgets/qvsub_error.h"

using namespace Qt::StringLiterals;

QString readBackupFolder(Connection& db)
{
    QString folder;
    RunRead([&] { folder = loadBackupFolder(db); }, u"既定のバックアップフォルダーを読み込めませんでした。"_s);
    return folder;
}
