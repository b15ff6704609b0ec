#pragma once
// TqvPrincipalForm: the login, user and role windows, security windows with a リソース page
// of the principal's explicit permissions. It hosts the page for them; each window gives the
// page's reads and the database of its statements' head.
#include "security/qvsecform.h"
#include "security/rsecres.h"

class TqvPrincipalForm : public TqvSecurityForm, public ISecResourceHost {
    Q_OBJECT
public:
    TfraSecResource* fraResource = nullptr;

    // ISecResourceHost: the owner's connection, the name box's principal, the window's env;
    // a display switch reloads (asking first when there are edits), an edited cell modifies.
    [[nodiscard]] Connection* ResourceConnection() const override;
    [[nodiscard]] QString ResourcePrincipal() const override;
    [[nodiscard]] ScriptEnv ResourceScriptEnv() const override { return scriptEnv(); }
    void ResourceReload() override { Reload(this); }
    void ResourceModified() override;

protected:
    TqvPrincipalForm(TfrmObject& owner, const DefinitionKind& definition, const SecurityKind& kind);

    // The permission statements while the リソース page is shown; nothing otherwise.
    [[nodiscard]] QStringList GrantScript() override;
    // Runs the delete statement: before version 9 outside the open transaction (the system
    // procedures refuse one), later as it is.
    void RunDeleteStatement(TfrmObject& owner, const QString& statement);
    [[nodiscard]] bool ResourcePageShown() const;
};
