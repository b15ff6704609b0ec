#pragma once
// TfrmConst: the definition window of one table constraint (primary key, unique key,
// foreign key, check, default). It copies between its controls and a ConstraintDef; the
// reads are fconst_load's, the scripts fconst_build's. A compile drops an existing
// constraint and adds it again, all or nothing.
#include "objects/common/qvdefform.h"
#include "objects/tables/fconst_model.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QStackedWidget;
class QToolButton;
class TfraMemo;
class TfraStorage;
class TqvCheckBox;
class TqvComboBox;
class TqvListBox;
class TqvStringGrid;

class TfrmConst final : public TqvDefinitionForm {
    Q_OBJECT
public:
    // Opens the window of an existing constraint, or of a new one on TableName (ObjectName
    // empty). A window already showing the constraint comes to the front (SilentAbort); a
    // constraint that is not there is told and no window stays (SilentAbort).
    static TfrmConst* Create(TfrmObject& owner, const QString& Database, const QString& Schema,
                             const QString& ObjectName, const QString& TableName = QString());

    TfrmConst(TfrmObject& owner, const DefinitionKind& kind, const QString& tableName, const QString& schema);
    ~TfrmConst() override;

    // ---- controls ----------------------------------------------------------------------
    QWidget* pnlObj = nullptr;
    TqvComboBox* cmbDefDatabase = nullptr;
    TqvComboBox* cmbTableName = nullptr;
    TqvComboBox* cmbConstType = nullptr;
    TqvCheckBox* chkEnabled = nullptr;
    QStackedWidget* pagType = nullptr;
    QWidget* tabPrimary = nullptr;
    QWidget* tabUnique = nullptr;
    QWidget* tabForeign = nullptr;
    QWidget* tabCheck = nullptr;
    QWidget* tabDefault = nullptr;
    QWidget* tabStorage = nullptr;
    QWidget* pnlIndex = nullptr;   // the key-column editor, on the primary or unique page
    TqvListBox* lstIdxCol = nullptr;
    TqvListBox* lstTabCol = nullptr;
    QToolButton* btnInsAll = nullptr;
    QToolButton* btnIns = nullptr;
    QToolButton* btnDel = nullptr;
    QToolButton* btnDelAll = nullptr;
    TqvComboBox* cmbRefSchema = nullptr;
    TqvComboBox* cmbRefTable = nullptr;
    TqvComboBox* cmbRefIndex = nullptr;
    QGroupBox* rdoDeleteAction = nullptr;
    QGroupBox* rdoUpdateAction = nullptr;
    TqvStringGrid* grdForeign = nullptr;
    TqvComboBox* cmbDefColumn = nullptr;
    TfraMemo* fraMemoC = nullptr;
    TfraMemo* fraMemoD = nullptr;
    TfraStorage* fraStorage = nullptr;

    // The constraint as the controls show it now.
    [[nodiscard]] ConstraintDef Definition() const;

    // ---- handlers ------------------------------------------------------------------------
    void cmbConstTypeChange();
    void btnInsAllClick();
    void btnInsClick();
    void btnDelClick();
    void btnDelAllClick();
    // Leaving the table box: both column lists follow a table that changed.
    void cmbTableNameExit();
    // The referenced index chosen: the grid proposes its key columns.
    void cmbRefSchemaExit();
    void cmbDefDatabaseDropDown();
    void cmbTableNameDropDown();
    void cmbRefSchemaDropDown();
    void cmbRefTableDropDown();
    void cmbRefIndexDropDown();
    void cmbDefColumnDropDown();

    void ChangedIsNew() override;

protected:
    bool LoadDefinition() override;
    void ShowPage(QWidget* activePage) override;
    QStringList CreateScript() override;
    QStringList DropScript() override;
    void CheckInput() override;
    QString DropStatement() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createLayout();
    QWidget* createObjectPanel();
    QWidget* createKeyEditor();
    QWidget* createForeignPage();
    QGroupBox* createActionGroup(const QString& caption, QButtonGroup*& group);
    void connectSignals();

    [[nodiscard]] ScriptEnv scriptEnv() const;
    [[nodiscard]] Connection& connection() const;
    [[nodiscard]] bool azure() const;
    void useConstraintDatabase();
    void initStorage();
    void showDefinition(const ConstraintDef& def);
    void showPairs(const QList<ForeignKeyPair>& pairs);
    void ShowTableColumn();
    void ShowIndexColumn();
    void addKeyColumns(const QList<int>& tableRows);
    void updateForeignEditing();
    void setAction(QButtonGroup* group, ReferentialAction action);
    [[nodiscard]] static ReferentialAction actionOf(const QButtonGroup* group);
    [[nodiscard]] ConstraintType currentType() const;

    QString m_newTable;
    QString m_newSchema;
    QString m_columnsTable;   // the table the column lists were last read for
    QStringList m_pairsReference;   // schema, table and index the grid's pairs belong to
    QButtonGroup* m_deleteActions = nullptr;
    QButtonGroup* m_updateActions = nullptr;
    bool m_reading = false;   // a load fills the controls: no list re-reads, no edits
};

// Registers the window with the object list's open dispatcher (type 66) and the hidden
// constraint writer with the script writers.
void InstallConstraintWindow();
