/*
 * Holds the rules for permission records and writes their statements, without database or widgets.
 * A record keeps parallel lists with one slot per permission of its class: OldAut as loaded,
 * NewAut as edited. Loading sets both alike, a click changes NewAut through SetGrantState, and
 * grantStatements compares the two to decide what to write.
 */
#include "security/rsecres_model.h"

using namespace Qt::StringLiterals;

// The pointer leads into the caller's list and is good only while that list is alive and
// unchanged. The code is trimmed here, so padded catalog values match.
const SecurableClass* SecurableClassOfKind(const QList<SecurableClass>& classes, const QString& kindCode)
{
    for (const SecurableClass& cls : classes) {
        if (cls.kindCodes.contains(kindCode.trimmed()))
            return &cls;
    }
    return nullptr;
}

// The first class with this number wins, so each class in a list needs its own RsType.
const SecurableClass* SecurableClassOf(const QList<SecurableClass>& classes, int rsType)
{
    for (const SecurableClass& cls : classes) {
        if (cls.RsType == rsType)
            return &cls;
    }
    return nullptr;
}

// Slot k of each list belongs to cls.permissions[k]. Old and new states start equal, so a fresh
// record has nothing to write. Despite its name, Grantee receives the securable's name from
// loadSecResource.
RecGrants NewGrantRecord(const SecurableClass& cls, const QString& grantee)
{
    RecGrants record;
    record.RsType = cls.RsType;
    record.Grantee = grantee;
    const qsizetype count = cls.permissions.size();
    record.Grantor = QStringList(count, cls.grantorIsSecurable ? grantee : cls.defaultGrantor);
    record.NewAut = QStringList(count, kStateNone);
    record.OldAut = record.NewAut;
    return record;
}

// Sets both states, so a loaded permission does not count as a change. Names are compared without
// regard to case, a permission the class does not list is ignored, and a second row for the same
// permission replaces the first.
void ApplyLoadedPermission(RecGrants& record, const SecurableClass& cls, const QString& state,
                           const QString& grantor, const QString& permission)
{
    const QString wanted = permission.trimmed();
    qsizetype k = 0;
    while (k < cls.permissions.size() && cls.permissions[k].compare(wanted, Qt::CaseInsensitive) != 0)
        ++k;
    if (k >= cls.permissions.size() || k >= record.OldAut.size())
        return;
    record.Grantor[k] = grantor;
    record.OldAut[k] = state.trimmed();
    record.NewAut[k] = state.trimmed();
}

GrantRow applyGrantCell(GrantRow row, int column, bool checked)
{
    switch (column) {
    case kColGrant:
        return GrantRowAfterClick(row, GrantColumn::Grant, checked);
    case kColWithGrant:
        return GrantRowAfterClick(row, GrantColumn::WithGrant, checked);
    case kColDeny:
        return GrantRowAfterClick(row, GrantColumn::Deny, checked);
    default:
        return row;
    }
}

QString GrantRowState(const GrantRow& row)
{
    switch (GrantMarkOf(row)) {
    case GrantMark::WithGrant:
        return kStateGrantWithOption;
    case GrantMark::Granted:
        return kStateGrant;
    case GrantMark::Denied:
        return kStateDeny;
    case GrantMark::None:
        break;
    }
    return kStateNone;
}

// An unknown or empty state gives the row for None.
GrantRow GrantRowOfState(const QString& state)
{
    if (state == kStateGrant)
        return GrantRowOf(GrantMark::Granted);
    if (state == kStateGrantWithOption)
        return GrantRowOf(GrantMark::WithGrant);
    if (state == kStateDeny)
        return GrantRowOf(GrantMark::Denied);
    return GrantRowOf(GrantMark::None);
}

// Returns whether the slot now differs from its loaded state. Modified is set here but not taken
// back: a cell changed and then restored returns false and leaves the record marked, and
// grantStatements then finds no difference to write.
bool SetGrantState(RecGrants& record, int k, const QString& state)
{
    if (k < 0 || k >= record.NewAut.size())
        return false;
    record.NewAut[k] = state;
    const bool changed = state != record.OldAut[k];
    if (changed)
        record.Modified = true;
    return changed;
}

QStringList grantStatements(const QList<RecGrants>& records, const QList<SecurableClass>& classes,
                            const QString& principal, const QString& headDatabase, const ScriptEnv& env)
{
    const bool scriptMode = env.sourceMode == smText;
    const QString grantee = env.BracketRawName(principal);
    QStringList out;
    // The head is put in with the first statement, so a run without changes returns an empty list
    // and not a lone head.
    const auto add = [&](const QString& statement) {
        if (out.isEmpty())
            out = UseHead(env, headDatabase);
        out << statement << kGoItem;
    };
    for (const RecGrants& record : records) {
        const SecurableClass* cls = SecurableClassOf(classes, record.RsType);
        if (!cls || !(record.Modified || scriptMode))
            continue;
        for (qsizetype k = 0; k < cls->permissions.size() && k < record.NewAut.size(); ++k) {
            const QString& now = record.NewAut[k];
            const QString& was = record.OldAut[k];
            // A window writes the slots that differ. Script output also writes unchanged ones, as
            // long as a permission was loaded.
            if (!(now != was || (scriptMode && was != kStateNone)))
                continue;
            // The securable's name comes from the catalog: a leading "[" is part of it.
            const QString clause = cls->onForm.isEmpty()
                ? cls->permissions[k]
                : cls->permissions[k] + cls->onForm + env.BracketRawName(record.Grantee);
            // A plain GRANT does not take away an existing grant option, so the old permission is
            // revoked first, and SQL Server wants CASCADE for that. Going from grant with option
            // to plain grant writes REVOKE with CASCADE, then GRANT; from plain grant to nothing,
            // a REVOKE alone. Script output of an unchanged grant with option writes just the
            // GRANT.
            if (now == kStateNone || (was == kStateGrantWithOption && !scriptMode)) {
                add(u"REVOKE "_s + clause + u" TO "_s + grantee
                    + (was == kStateGrantWithOption ? u" CASCADE"_s : QString()));
            }
            if (now == kStateGrant || now == kStateGrantWithOption) {
                add(u"GRANT "_s + clause + u" TO "_s + grantee
                    + (now == kStateGrantWithOption ? u" WITH GRANT OPTION"_s : QString()));
            }
            if (now == kStateDeny)
                add(u"DENY "_s + clause + u" TO "_s + grantee);
        }
    }
    return out;
}
