/*
 * Ties the permission page to a principal's window: the constructor creates the page with the
 * window as its host, the page then asks the window for connection and principal and reports edits
 * back through ResourceModified, and GrantScript collects the page's statements when the window
 * builds its script.
 */
#include "security/qvprinform.h"

#include "controls/qvstdctl.h"
#include "objects/common/qvpagectl.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"

TqvPrincipalForm::TqvPrincipalForm(TfrmObject& owner, const DefinitionKind& definition, const SecurityKind& kind)
    : TqvSecurityForm(owner, definition, kind)
{
    fraResource = new TfraSecResource(*this, this);
    addResourcePage(fraResource);
}

Connection* TqvPrincipalForm::ResourceConnection() const
{
    return OwnerForm() ? &OwnerForm()->dmSQLServer()->Connection() : nullptr;
}

QString TqvPrincipalForm::ResourcePrincipal() const
{
    return PrincipalName();
}

void TqvPrincipalForm::ResourceModified()
{
    SetModified(true);
    UpdateActions();
}

// Asks for the tab's visibility, not whether it is the current one, so permissions are scripted
// from another page too.
bool TqvPrincipalForm::ResourcePageShown() const
{
    return pagObject->isTabVisible(pagObject->indexOf(tabResource));
}

QStringList TqvPrincipalForm::GrantScript()
{
    QStringList S;
    if (ResourcePageShown())
        fraResource->GetSourceGrant(S);
    return S;
}

void TqvPrincipalForm::RunDeleteStatement(TfrmObject& owner, const QString& statement)
{
    if (scriptEnv().server.version < 9)
        ExecuteOutsideTransaction(owner, statement);
    else
        owner.ExecuteSQL(statement);
}
