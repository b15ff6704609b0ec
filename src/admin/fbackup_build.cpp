/*
 * Turns a filled BackupForm into the lines of a T-SQL script. backupStatement writes the BACKUP
 * head, the ticked files, the disks and the WITH line, then adds the verification batch when it is
 * asked for. Both batches use one list of disk literals, so the check reads the same media the
 * backup wrote. Names and texts pass through BracketName or NameLiteral on their way into the
 * script.
 */
#include "admin/fbackup_build.h"

#include "admin/admin_model.h"
#include "core/qvsub_text.h"

using namespace Qt::StringLiterals;

namespace {

// "DISK = N'a', DISK = N'b'": every destination holding text, trimmed, in grid order.
QStringList diskLiterals(const QStringList& destinations)
{
    QStringList disks;
    for (const QString& d : destinations)
        if (!d.isEmpty())
            disks << u"DISK = "_s + NameLiteral(d.trimmed());
    return disks;
}

QString withLine(const BackupForm& form)
{
    QString line = u"WITH NAME = "_s + NameLiteral(form.name);
    if (form.kind == BackupKind::Differential)
        line += u", DIFFERENTIAL"_s;
    // BACKUP LOG truncates the log unless told otherwise, so only the unticked choice needs a
    // word.
    if (form.kind == BackupKind::Log && !form.truncateLog)
        line += u", NO_TRUNCATE"_s;
    if (!form.description.trimmed().isEmpty())
        line += u", DESCRIPTION = "_s + NameLiteral(form.description);
    // The two lines together give "NOINIT, NOFORMAT" for Append, "INIT, NOFORMAT" for Overwrite
    // and "INIT, FORMAT" for Format.
    line += form.media == BackupMedia::Append ? u", NOINIT"_s : u", INIT"_s;
    line += form.media == BackupMedia::Format ? u", FORMAT"_s : u", NOFORMAT"_s;
    if (form.expires) {
        if (form.expiry == BackupExpiry::Days) {
            // The number read, never the text: "7 days" must not reach the statement.
            if (const int days = BackupRetainDays(form.days); days > 0)
                line += u", RETAINDAYS = "_s + QString::number(days);
        } else {
            line += u", EXPIREDATE = "_s + NameLiteral(form.date);
        }
    }
    // NOSKIP has the server check the media's expiry before overwriting.
    line += form.media == BackupMedia::Overwrite && form.checkMediaExpiry ? u", NOSKIP"_s : u", SKIP"_s;
    line += u", NOREWIND, NOUNLOAD, STATS = 10"_s;
    return line;
}

// RAISERROR reads its message as a format: a "%" of the database name must stay a "%".
QString raiserrorText(const QString& text)
{
    QString escaped = text;
    escaped.replace(u'%', u"%%"_s);
    return escaped;
}

// The variable lives only within its batch, so no "go" may come between these lines. Media can
// hold several sets, and position says which one FILE has to name.
QStringList verifyBatch(const BackupForm& form, const QStringList& disks)
{
    const QString db = NameLiteral(form.database);
    return {
        u"declare @backupSetId as int"_s,
        u"select @backupSetId = position from msdb..backupset where database_name = %1 and backup_set_id = "
        u"(select max(backup_set_id) from msdb..backupset where database_name = %2)"_s.arg(db, db),
        u"if @backupSetId is null raiserror(%1, 16, 1)"_s.arg(NameLiteral(raiserrorText(
            u"検証に失敗しました。データベース \"%1\" のバックアップ情報が見つかりません。"_s.arg(form.database)))),
        u"RESTORE VERIFYONLY FROM "_s + disks.join(u", "_s) + u" WITH FILE = @backupSetId, NOUNLOAD, NOREWIND"_s,
        u"go"_s,
    };
}

} // namespace

QStringList backupStatement(const BackupForm& form)
{
    QStringList lines;
    lines << (form.kind == BackupKind::Log ? u"BACKUP LOG "_s : u"BACKUP DATABASE "_s) + BracketName(form.database);
    if (form.kind == BackupKind::Files) {
        QStringList files;
        for (const BackupFileRow& row : form.files)
            if (row.ticked)
                files << u"FILE = "_s + NameLiteral(row.file);
        if (!files.isEmpty())
            lines << files.join(u", "_s);
    }
    const QStringList disks = diskLiterals(form.destinations);
    if (!disks.isEmpty()) {
        // The first disk follows TO and the others begin with a comma: "TO DISK = N'a'", then ",
        // DISK = N'b'".
        lines << u"TO "_s + disks.first();
        for (qsizetype i = 1; i < disks.size(); ++i)
            lines << u", "_s + disks[i];
    }
    lines << withLine(form);
    // The "go" needs a line of its own to end the backup's batch; without disks there is nothing
    // to verify.
    if (form.verify && !disks.isEmpty())
        lines << u"go"_s << verifyBatch(form, disks);
    return lines;
}
