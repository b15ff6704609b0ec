#pragma once
// TqvSecurityForm: what the login, user, role and schema windows share on the definition
// windows' base. Their windows are found by a caption that names the principal's database
// (a user, role or schema of another database is another window); their command bar holds
// create, delete, revert and exit with the name panel; their definition page compiles an
// ALTER of an existing principal, their ソース page drops and creates it again, all or
// nothing where the server allows; a new principal stays new until a reload finds it.
#include "objects/common/qvdefform.h"
#include "objects/common/scriptenv_sql.h"
#include "security/secform_sql.h"

class TqvSecurityForm : public TqvDefinitionForm {
    Q_OBJECT
public:
    // Builds window W for the principal under its caption key (SecurityCaptionKey with
    // keyDatabase, "" for a login or a server role); SilentAbort when it is open already.
    template <class W, class... Args>
    static W* OpenSecurity(TfrmObject& owner, const SecurityKind& kind, const QString& keyDatabase,
                           const DefinitionIdentity& id, TOpenMode mode, Args&&... args)
    {
        return OpenUnderKey<W>(owner, kind.definition, captionKey(owner, kind, keyDatabase, id.name), id, mode,
                               kind, std::forward<Args>(args)...);
    }

    QWidget* tabResource = nullptr;   // with addResourcePage

    // The name panel's boxes name an existing principal as the server does (a leading "[" is
    // part of a name); a new one's hold what the user typed, where one well-formed bracketed
    // name stands for the name inside.
    [[nodiscard]] QString PanelName(const QString& text) const;
    // The principal the name box names.
    [[nodiscard]] QString PrincipalName() const;

    // The principal is scripted whole: new, script output, or the ソース page.
    [[nodiscard]] virtual bool IsCreate() const;
    // Checks, builds the active page's script, asks before a re-creation that cannot be
    // undone, runs it through the DDL road and reloads.
    void Compile(QObject* Sender) override;

protected:
    TqvSecurityForm(TfrmObject& owner, const DefinitionKind& definition, const SecurityKind& kind);

    // The リソース page holding content.
    QWidget* addResourcePage(QWidget* content = nullptr);

    // ---- what each window supplies ---------------------------------------------------------
    // The change of an existing principal on the 定義情報 page.
    [[nodiscard]] virtual QStringList AlterScript() { return {}; }
    // The database its caption names: "" for logins and server roles.
    [[nodiscard]] virtual QString KeyDatabase() const { return Identity().database; }
    // What the preview and the source history are told: database, schema and name.
    [[nodiscard]] virtual DefinitionIdentity PreviewIdentity() const;
    [[nodiscard]] virtual DefinitionIdentity HistoryIdentity() const { return PreviewIdentity(); }
    // Whether an open transaction of the connection is committed before the run (the
    // statements of logins, users and roles).
    [[nodiscard]] virtual bool CommitsBeforeRun() const { return true; }
    // The window's check of the edited text on the ソース page; false: the user declined.
    virtual bool CheckSourceText() { return true; }

    [[nodiscard]] QWidget* FirstPage(TOpenMode mode) const override;
    [[nodiscard]] QString ExistingCaption() const override;
    [[nodiscard]] QString NotFoundMessage() const override;
    [[nodiscard]] DefinitionScript CompileScript() override;

    // Reloads; a new window counts as existing only once the server has the principal.
    void ReloadKnownObject();
    // Fills a drop-down with the first column of sql run on the connection's shared query; a
    // list the server refuses stays as it was and the user hears why.
    void fillDropDownFrom(TqvComboBox* box, const QString& sql);
    // Runs a statement of the system procedures that refuse a user transaction (version 8's
    // deletes): the open transaction is committed first (a failure ignored) and, under
    // AutoTran, a new one starts afterwards, also when the statement failed.
    static void ExecuteOutsideTransaction(TfrmObject& owner, const QString& statement);
    // Password literals the script being built carries: the DDL road masks them.
    void NoteSecrets(const QStringList& secrets) { m_secrets += secrets; }
    [[nodiscard]] ScriptEnv scriptEnv() const;

private:
    static QString captionKey(TfrmObject& owner, const SecurityKind& kind, const QString& keyDatabase,
                              const QString& name);
    void arrangeCommands();
    [[nodiscard]] QStringList pageScript();

    SecurityKind m_securityKind;
    QStringList m_secrets;
};
