#pragma once
// TfrmSchema: the definition window of one schema of one database (type 125; opened for 4,
// 125 and 126). Its definition page shows and changes the schema's owner; its ソース page
// shows the CREATE script, which compiles as a whole. Scripts and reads live in
// fschema_build and fschema_load, which the hidden writer uses too.
#include "security/fschema_model.h"
#include "security/qvsecform.h"

class TfrmSchema final : public TqvSecurityForm {
    Q_OBJECT
public:
    // Opens the window of the schema; an empty ObjectName makes a new one. Throws SilentAbort
    // when the window is open already or the schema is not there (after saying so).
    static TfrmSchema* Create(TfrmObject& owner, const QString& DataBase, const QString& Schema,
                              const QString& ObjectName, TOpenMode OpenMode);

    TfrmSchema(TfrmObject& owner, const DefinitionKind& definition, const SecurityKind& kind);

    TqvComboBox* cmbOwner = nullptr;

    // The schema as the boxes show it.
    [[nodiscard]] SchemaDef Definition() const;
    // The owner box's list: the users of the database the box names now.
    void cmbOwnerDropDown();

protected:
    bool LoadDefinition() override;
    void ShowPage(QWidget* activePage) override;
    [[nodiscard]] QStringList CreateScript() override;
    [[nodiscard]] QStringList DropScript() override;
    [[nodiscard]] QStringList AlterScript() override;
    void CheckInput() override;
    [[nodiscard]] bool CommitsBeforeRun() const override { return false; }
    [[nodiscard]] DefinitionIdentity HistoryIdentity() const override;
    void DeleteObject(TfrmObject& owner) override;
};

// Registers the schema window with the object list's open dispatcher (4, 125, 126) and its
// hidden writer with the script output.
void InstallSchemaWindow();
