#pragma once
// TfrmIndex: the definition window of one index of a table (type 46). It shows an IndexDef:
// the table, key and included columns, clustered, unique, columnstore, enabled, fill
// factor and storage; its scripts, load and rules live in objects/common findex_build and
// findex_load, which the hidden writer of type 46 uses too.
#include "objects/common/findex_model.h"
#include "objects/common/qvdefform.h"
#include "objects/common/scriptenv_sql.h"

#include <optional>

class QLabel;
class QListWidget;
class QToolButton;
class TfraStorage;
class TqvCheckBox;
class TqvListBox;
class TqvNumEdit;

class TfrmIndex final : public TqvDefinitionForm {
    Q_OBJECT
public:
    // Opens the window of the index; an empty ObjectName makes a new index on TableName.
    // Throws SilentAbort when the window is open already or the index is not there.
    static TfrmIndex* Create(TfrmObject& owner, const QString& Database, const QString& Schema,
                             const QString& ObjectName, TOpenMode OpenMode, const QString& TableName);

    TfrmIndex(TfrmObject& owner, const DefinitionKind& kind, const QString& tableName);

    QLabel* lblTableName = nullptr;
    TqvComboBox* cmbTableOwner = nullptr;
    TqvComboBox* cmbTableName = nullptr;
    TqvCheckBox* chkCluster = nullptr;
    TqvCheckBox* chkColumnStore = nullptr;
    TqvCheckBox* chkUnique = nullptr;
    TqvCheckBox* chkEnable = nullptr;
    TqvCheckBox* chkAddColumn = nullptr;
    TqvCheckBox* chkFillFactor = nullptr;
    TqvNumEdit* txtFillFactorPercent = nullptr;
    QLabel* lblFillFactorPercent = nullptr;
    TqvListBox* lstIdxCol = nullptr;
    TqvListBox* lstAddColumn = nullptr;
    TqvListBox* lstTabCol = nullptr;
    QToolButton* btnIns = nullptr;
    QToolButton* btnDel = nullptr;
    QToolButton* btnIns2 = nullptr;
    QToolButton* btnDel2 = nullptr;
    QWidget* pnlGeneralAddColumn = nullptr;
    QWidget* tabStorage = nullptr;
    TfraStorage* fraStorage = nullptr;

    // The index as the controls show it.
    [[nodiscard]] IndexDef Definition() const;
    // Reads the table's columns into lstTabCol and empties the key list.
    void ShowTableColumn();
    void cmbTableOwnerExit();
    void cmbTableNameExit();
    // Adds the selected table columns that stand in neither list, top to bottom.
    void btnInsClick();
    void btnIns2Click();
    // Removes the selected entries.
    void btnDelClick();
    void btnDel2Click();
    // Whether a column stands in the key or the included list.
    [[nodiscard]] bool ColumnUsed(const QString& name) const;

protected:
    void SetQuerySQL() override;
    [[nodiscard]] QWidget* FirstPage(TOpenMode mode) const override;
    bool LoadDefinition() override;
    void ShowPage(QWidget* activePage) override;
    [[nodiscard]] QStringList CreateScript() override;
    [[nodiscard]] QStringList DropScript() override;
    void CheckInput() override;
    void AfterCompile() override;
    [[nodiscard]] QString DropStatement() override;
    // The table box's table: also when the window was opened without one.
    [[nodiscard]] DefinitionIdentity OutputIdentity() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void connectBoxes();
    [[nodiscard]] ServerKind server() const;
    [[nodiscard]] ScriptEnv scriptEnv() const;
    // The index as it stands on the server: what DROP and delete name.
    [[nodiscard]] IndexDef existing() const;
    void resetControls();
    void showDefinition(const IndexDef& def);
    void addColumns(QListWidget* target, bool keys);
    void removeSelected(QListWidget* list);
    void applyColumnStoreRule();
    void chkClusterClick();
    void chkFillFactorClick();
    void chkAddColumnClick();
    void chkColumnStoreClick();
    void fillTableOwnerList();
    void fillTableNameList();

    QString FTableName;
    std::optional<IndexDef> m_loaded;
    QString m_tabColOwner;   // the table of the last column read
    QString m_tabColTable;
};

// Registers the index window with the object list's open dispatcher and its script writer
// with the script output (type 46).
void InstallIndexWindow();
