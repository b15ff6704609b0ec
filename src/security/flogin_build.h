#pragma once
// The login window's scripts and checks. Names are bracketed, every string literal is N'…'.
// Each builder also returns the password literals it wrote, so a caller can keep them out
// of what it shows or stores.
#include "objects/common/scriptenv_sql.h"
#include "security/flogin_model.h"
#include "shell/shell_sql.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct LoginScript {
    QStringList items;
    QStringList secrets;   // the password literals written, N'…'
};

// The comment an existing SQL Server login's script carries where its password would go: the
// server refuses the statement until the user writes a password there.
inline const QString kPasswordRequest = QStringLiteral("/* パスワードを指定してください */");

// CREATE LOGIN (system procedures before version 9), DISABLE for a denied login, and a user
// in every mapped database after that database's head.
[[nodiscard]] LoginScript loginCreateScript(const LoginDef& def, const ScriptEnv& env);
// The changes of an existing login against its loaded state.
[[nodiscard]] LoginScript loginAlterScript(const LoginDef& def, const LoginDef& loaded, const ScriptEnv& env);
[[nodiscard]] QStringList loginDropScript(const LoginDef& def, const ScriptEnv& env);
// The delete button's statement.
[[nodiscard]] QString loginDeleteStatement(const LoginDef& def, const ScriptEnv& env);

enum class LoginField { Name, Password1, Password2 };
struct LoginProblem {
    LoginField field;
    QString message;
    bool question = false;   // Yes goes on; anything else stops with the focus on the field
};
// The compile's checks in their order: the name, then on the 定義情報 page of a SQL Server
// login the mismatch of new password texts and the question about blank ones. The untouched
// placeholder of an existing login passes.
[[nodiscard]] std::optional<LoginProblem> loginInputProblem(const LoginDef& def, bool definePage);

// Which of the definition page's controls are shown and enabled, by the server, the login's
// kind and whether it is new.
struct LoginControls {
    bool radiosEnabled = true;          // the kind of an existing login is fixed all the same
    bool passwordsEnabled = true;
    bool policyVisible = true;
    bool policyEnabled = true;
    bool expirationEnabled = true;
    bool denyVisible = true;
    bool denyEnabled = true;
    bool unlockVisible = false;
    bool databaseAndLanguageVisible = true;
    bool resourcePage = false;
    int mappingColumns = 4;
};
[[nodiscard]] LoginControls loginControls(const LoginDef& def, const ServerKind& server, bool isNew);

// The lines of an edited script whose password is blank (PASSWORD = from version 9, the
// second argument of sp_addlogin before it), by index: each is asked about.
[[nodiscard]] QList<int> sourcePasswordBlank(const QStringList& lines, int version);
