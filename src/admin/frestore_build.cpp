#include "admin/frestore_build.h"

#include "admin/admin_model.h"
#include "core/qvsub_text.h"

using namespace Qt::StringLiterals;

namespace {

QString stateText(RestoreState state, const QString& standby)
{
    switch (state) {
    case RestoreState::Recovery: return u"RECOVERY"_s;
    case RestoreState::NoRecovery: return u"NORECOVERY"_s;
    case RestoreState::Standby:
        // The undo file is a server path, sent as typed (a Linux server tells case apart).
        return standby.trimmed().isEmpty() ? QString() : u" STANDBY = "_s + NameLiteral(standby.trimmed());
    }
    return QString();
}

QStringList moveClauses(const RestoreForm& form)
{
    QStringList moves;
    for (const RestoreFileRow& row : form.files)
        if (RestoreMovesFile(form.kind, row))
            moves << u"MOVE "_s + NameLiteral(row.logical) + u" TO "_s + NameLiteral(row.physical.trimmed());
    return moves;
}

// "DISK = N'a', DISK = N'b'": the files trimmed, since on a Linux server a leading blank
// names another file.
QString diskList(const QStringList& files)
{
    QStringList disks;
    for (const QString& file : files)
        if (!file.trimmed().isEmpty())
            disks << u"DISK = "_s + NameLiteral(file.trimmed());
    return disks.join(u", "_s);
}

} // namespace

QStringList restoreStatements(const RestoreForm& form)
{
    QStringList lines{u"use "_s + BracketName(u"master"_s, true), u"go"_s};
    const QString everyFile = diskList(form.backupFiles);
    QStringList dataFiles;
    for (const RestoreFileRow& row : form.files)
        if (!row.logical.trimmed().isEmpty() && RestoreDataFile(row))
            dataFiles << u"FILE = "_s + NameLiteral(row.logical);
    const QStringList moves = moveClauses(form);

    qsizetype last = -1;
    for (qsizetype i = 0; i < form.sets.size(); ++i)
        if (RestorableSet(form.sets[i]))
            last = i;
    for (qsizetype i = 0; i < form.sets.size(); ++i) {
        const RestoreSet& set = form.sets[i];
        if (!RestorableSet(set))
            continue;
        lines << (form.kind == RestoreKind::Log ? u"RESTORE LOG "_s : u"RESTORE DATABASE "_s) + BracketName(form.target);
        if (form.kind == RestoreKind::Files && !dataFiles.isEmpty())
            lines << dataFiles.join(u", "_s);
        // A set lies on its own files: a file of another backup named beside it is no stripe
        // of it, and the server refuses a media set named with a foreign file.
        lines << u"FROM "_s + (set.files.isEmpty() ? everyFile : diskList(set.files));
        // Recovering after the first of several sets would leave the others nothing to
        // restore onto.
        const RestoreState state = i == last ? form.state : RestoreState::NoRecovery;
        // Options are joined, never written with their comma, so one that has nothing to say
        // leaves no empty place between two commas.
        QStringList options{u"FILE = "_s + set.position.trimmed(), stateText(state, form.standby)};
        if (form.replace)
            options << u"REPLACE"_s;
        options << moves << u"NOUNLOAD"_s << u"STATS = 10"_s;
        options.removeIf([](const QString& option) { return option.trimmed().isEmpty(); });
        lines << u"WITH "_s + options.join(u", "_s) << u"go"_s;
    }
    return lines;
}
