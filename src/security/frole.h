#pragma once
// TfrmRole: the definition window of one role (type 68): a server role, a fixed database
// role or a user-defined one, decided once when the window is built. Its definition page
// edits the members and (database roles from version 9) the owned schemas; its リソース page
// a user-defined role's permissions on the database's users and schemas. Reads and scripts
// live in frole_load and frole_build, which the hidden writers use too.
#include "security/frole_model.h"
#include "security/qvprinform.h"

class QSplitter;
class TqvStringGrid;

class TfrmRole final : public TqvPrincipalForm {
    Q_OBJECT
public:
    // Opens the window of the role; an empty DatabaseName is a server role, an empty
    // ObjectName a new user-defined role. Throws SilentAbort when the window is open already
    // or the role is not there (after saying so).
    static TfrmRole* Create(TfrmObject& owner, const QString& DatabaseName, const QString& Schema,
                            const QString& ObjectName, TOpenMode OpenMode);

    TfrmRole(TfrmObject& owner, const DefinitionKind& definition, const SecurityKind& kind, RoleMode mode);

    TqvStringGrid* grdMember = nullptr;
    QSplitter* spl1 = nullptr;
    QWidget* pnlObjBack = nullptr;
    TqvStringGrid* grdSchema = nullptr;

    [[nodiscard]] RoleMode Mode() const { return m_mode; }
    // The role as the controls show it.
    [[nodiscard]] RoleDef Definition() const;
    [[nodiscard]] bool IsCreate() const override;
    void cmbSchemaDropDown() override;
    void UpdateActions() override;

    // ISecResourceHost
    [[nodiscard]] SecResourceSource ResourceSource() const override;
    [[nodiscard]] QString ResourceHeadDatabase() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    [[nodiscard]] QString KeyDatabase() const override;
    [[nodiscard]] DefinitionIdentity PreviewIdentity() const override;
    [[nodiscard]] bool PageHiddenWhileNew(PageRole role) const override;
    bool LoadDefinition() override;
    void ShowPage(QWidget* activePage) override;
    [[nodiscard]] QStringList CreateScript() override;
    [[nodiscard]] QStringList DropScript() override;
    [[nodiscard]] QStringList AlterScript() override;
    void CheckInput() override;
    void DeleteObject(TfrmObject& owner) override;

private:
    void createDefinePage();
    void showRole(const RoleDef& def);
    void fitColumns();
    void databaseChosen();
    [[nodiscard]] ServerKind server() const;

    RoleMode m_mode;
    RoleDef m_loaded;
    bool m_filling = false;
};

// Registers the role window with the open dispatcher (68) and its writers.
void InstallRoleWindow();
