#pragma once
// TfrmSynonym: the definition window of one synonym (type 60). Its definition page names the
// base object by database, owner, type and name; a compile of an existing synonym drops and
// creates it again with its permissions, all or nothing. Its scripts and load live in
// fsynonym_build and fsynonym_load, which the hidden writer of type 60 uses too.
#include "objects/common/qvdefform.h"
#include "objects/schema/fsynonym_model.h"

class TfraGrant;

class TfrmSynonym final : public TqvDefinitionForm {
    Q_OBJECT
public:
    // Opens the window of the synonym; an empty ObjectName makes a new one, its base object
    // pre-filled from the last four arguments (ObjectType a type name such as "TABLE"); a
    // pre-filled new synonym is modified at once. Throws SilentAbort when the window is open
    // already or the synonym is not there.
    static TfrmSynonym* Create(TfrmObject& owner, const QString& Database, const QString& Schema,
                               const QString& ObjectName, TOpenMode OpenMode, const QString& TableDatabase,
                               const QString& TableSchema, const QString& TableName, const QString& ObjectType);

    TfrmSynonym(TfrmObject& owner, const DefinitionKind& kind, const SynonymDef& base);

    TqvComboBox* cmbDatabaseList = nullptr;
    TqvComboBox* cmbTableOwner = nullptr;
    TqvComboBox* cmbType = nullptr;
    TqvComboBox* cmbTableName = nullptr;
    QAction* actOpen = nullptr;
    QWidget* tabGrant = nullptr;
    TfraGrant* fraGrant = nullptr;

    // The synonym as the controls show it, with the server part last read.
    [[nodiscard]] SynonymDef Definition() const;
    // Opens the base object's window and enters it in the recent objects.
    void actOpenExecute();

protected:
    void SetQuerySQL() override;
    [[nodiscard]] QWidget* FirstPage(TOpenMode mode) const override;
    bool LoadDefinition() override;
    void ShowPage(QWidget* activePage) override;
    [[nodiscard]] QStringList CreateScript() override;
    [[nodiscard]] QStringList DropScript() override;
    void CheckInput() override;
    [[nodiscard]] DefinitionScript CompileScript() override;
    [[nodiscard]] QStringList GrantScript() override;
    [[nodiscard]] QString DropStatement() override;

private:
    void createControls(const SynonymDef& base);
    void connectControls();
    void showBase(const SynonymDef& def);
    void cmbTypeChange();
    void fillDropDown(TqvComboBox* box);
    void updateSynonymActions();
    void lockDatabaseOnAzure();

    QString m_baseServer;    // the stored server part: the window has no box for it
    bool m_filling = false;  // the window itself sets the boxes
};

// Registers the synonym window with the object list's open dispatcher (which its "シノニム作成"
// command uses too), and its script writer with the script output (type 60).
void InstallSynonymWindow();
