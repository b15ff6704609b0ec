#pragma once
// The リソース page's model, without widgets: the permission classes a window offers, one
// record of loaded and edited states per listed securable, the check-cell rules of the
// permission grid and the REVOKE, GRANT and DENY statements of the changed (or, in script
// output, of all explicit) permissions.
#include "objects/common/rgrant_model.h"
#include "objects/common/scriptenv_sql.h"

#include <QList>
#include <QString>
#include <QStringList>

// Permission states as the server's permission catalog reports them.
inline const QString kStateGrant = QStringLiteral("G");
inline const QString kStateGrantWithOption = QStringLiteral("W");
inline const QString kStateDeny = QStringLiteral("D");
inline const QString kStateNone = QStringLiteral("R");

// One kind of securable a window lists: login window 0 server, 1 login, 2 endpoint.
struct SecurableClass {
    int RsType = 0;
    QStringList kindCodes;        // the securables query's kind codes of this class
    QString kindText;             // shown under 種別
    int image = -1;               // image index of the kind; -1 none
    int catalogClass = 0;         // the permission catalog's class number
    QStringList permissions;      // in the grid's order
    QString onForm;               // "" for the server class, " ON LOGIN::", " ON USER::", ...
    QString defaultGrantor;       // 権限の許可者 of a permission without an explicit state
    bool grantorIsSecurable = false;   // instead: the securable's own name (a login's)
    QStringList queryFilter;      // further values the window's permissions query binds
};

// The class of a securables-query kind code; nullptr when none of classes covers it.
[[nodiscard]] const SecurableClass* SecurableClassOfKind(const QList<SecurableClass>& classes, const QString& kindCode);
// The class of an RsType; nullptr when none has it.
[[nodiscard]] const SecurableClass* SecurableClassOf(const QList<SecurableClass>& classes, int rsType);

struct RecGrants {
    int RsType = 0;
    bool Modified = false;
    QString Grantee;              // the securable's name
    QStringList Grantor;          // per permission of the class
    QStringList NewAut;           // the state as edited
    QStringList OldAut;           // the state as loaded
};

// A new record for a securable of the class: default grantors, every state "R".
[[nodiscard]] RecGrants NewGrantRecord(const SecurableClass& cls, const QString& grantee);
// Enters a row of the permissions read (state, grantor, permission name) into the record:
// the name is looked up in the class's list ignoring case; a name not in it is ignored.
void ApplyLoadedPermission(RecGrants& record, const SecurableClass& cls, const QString& state,
                           const QString& grantor, const QString& permission);

// The grid's check-cell columns: 許可 (2), 許可の有無 (3), 拒否 (4). Their rules on each other
// are the permission page's (GrantRowAfterClick).
enum GrantGridColumn { kColGrant = 2, kColWithGrant = 3, kColDeny = 4 };
// A click on check cell `column` of a permission's row.
[[nodiscard]] GrantRow applyGrantCell(GrantRow row, int column, bool checked);
// W when the option is ticked, else G when the grant is, else D when the denial is, else R.
[[nodiscard]] QString GrantRowState(const GrantRow& row);
// The cells a state shows.
[[nodiscard]] GrantRow GrantRowOfState(const QString& state);
// Puts the state of permission k as edited; a state other than the loaded one marks the
// record (never unmarked by changing back). Returns whether it differs from the loaded one.
bool SetGrantState(RecGrants& record, int k, const QString& state);

// The statements for the records: in a visible window (env smShow) the changed permissions
// of the marked records, in script output (smText) every explicit permission. The head
// (UseHead of headDatabase) goes before the first statement only; every statement is
// followed by "go". principal is the existing principal's name as the server has it.
[[nodiscard]] QStringList grantStatements(const QList<RecGrants>& records, const QList<SecurableClass>& classes,
                                          const QString& principal, const QString& headDatabase,
                                          const ScriptEnv& env);
