#pragma once
// Tfrmdb: the definition window of one database (type 116): general page (collation,
// full-text, files), filegroups, options (fixed controls up to version 8, the option grid
// from 9), source and permissions; on Azure a size and edition panel instead of the files.
// It copies a DatabaseDef to its controls and back; the rules live in fdb_model and the
// reads in fdb_load.
#include "admin/fdb_grid_model.h"
#include "admin/fdb_model.h"
#include "core/qvsub_options.h"
#include "objects/common/scriptenv_sql.h"
#include "shell/qvforms.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QRadioButton;
class QTabWidget;
class TfraGrant;
class TfraMemo;
class TqvCheckBox;
class TqvComboBox;
class TqvCommandBar;
class TqvNumEdit;
class TqvRadioButton;
class TqvStrEdit;
class TqvStringGrid;
class QToolButton;
class QPainter;
class QStyleOptionViewItem;

class Tfrmdb final : public TqvForm {
    Q_OBJECT
public:
    // Opens the database ObjectName of owner Schema, or a new one for an empty name.
    // DataBase and OpenMode are not used: the window opens on its general page. An open
    // window of the same key comes forward and the construction ends in SilentAbort; a
    // database the server does not return is told and no window stays.
    static Tfrmdb* Create(TfrmObject& AOwner, const QString& DataBase, const QString& Schema,
                          const QString& ObjectName, TOpenMode OpenMode);
    ~Tfrmdb() override;

    // Loads the database (an existing one) into the controls and takes their snapshot;
    // the source page, when shown, gets the DROP (drop) or CREATE script.
    void ShowDefine(bool drop);
    // The controls as a model: what the scripts are written from.
    [[nodiscard]] DatabaseDef EditedDatabase() const;
    // The model as last loaded (or made new): what the ALTER script compares with.
    [[nodiscard]] const DatabaseDef& LoadedDatabase() const { return m_loaded; }
    [[nodiscard]] const ServerKind& server() const { return m_server; }
    [[nodiscard]] bool IsSourceHidden() const;
    // The CREATE script of the window's present state (folders completed in the grid, the
    // owner remembered) and the DROP script.
    [[nodiscard]] QStringList CreateScript();
    [[nodiscard]] QStringList DropScript() const;
    // The ALTER script from the last load to the present state (folders of added files
    // completed in the grid).
    [[nodiscard]] QStringList AlterScript();
    [[nodiscard]] ScriptEnv scriptEnv() const;
    [[nodiscard]] bool IsMasterConnection() const;

    // The check of the file rows before a compile (not on Azure): the panel goes into the
    // current row, the rows are checked and tidied; a failure is told with its cell made
    // current, and ends the compile in SilentAbort.
    void ValidateFileRows();
    // The panel and the file grid's rows.
    [[nodiscard]] GrowthPanel PanelState() const;
    void ShowFileGrowth(int row);
    void StoreFileGrowth(int row);

    void ChangedIsNew() override;
    void Compile(QObject* Sender) override;
    // Revert: reloads, asking first when the window holds changes.
    void Reload(QObject* Sender) override;
    // The commands' states, on the idle timer.
    void UpdateActions();
    void LoadWindowSize() override;
    void SaveWindowSize() override;
    QMenu* MergedMenu() const override { return mnuTool; }

    QString G_UserName;
    QString G_RootDir;
    int G_FGrpRowCnt = 0;

    QAction* actCompile = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actExit = nullptr;
    QMenu* mnuTool = nullptr;
    TqvCommandBar* tolCmd = nullptr;
    QWidget* pnlUser = nullptr;
    TqvComboBox* cmbUser = nullptr;
    QWidget* pnlName = nullptr;
    TqvStrEdit* txtName = nullptr;

    QTabWidget* pagObject = nullptr;
    QWidget* tabDefine = nullptr;
    QWidget* tabFileGrp = nullptr;
    QWidget* taboption = nullptr;
    QWidget* tabSource = nullptr;
    QWidget* tabGrant = nullptr;

    QWidget* pnlAll = nullptr;
    TqvComboBox* cmbSyogo = nullptr;
    TqvCheckBox* chkFullTextIndex = nullptr;
    QGroupBox* grpFile = nullptr;
    TqvStringGrid* grdFile = nullptr;
    QToolButton* btnColDelete = nullptr;
    TqvCheckBox* chkAutoExt = nullptr;
    QWidget* pnlAutoExt = nullptr;
    QGroupBox* rdgrpExt = nullptr;
    QRadioButton* rdoExtPercent = nullptr;
    QRadioButton* rdoExtMB = nullptr;
    TqvNumEdit* txtPersentSize = nullptr;
    TqvNumEdit* txtMbSize = nullptr;
    QGroupBox* rdgrpfileMax = nullptr;
    QRadioButton* rdoMaxLimit = nullptr;
    QRadioButton* rdoMaxUnlimited = nullptr;
    TqvNumEdit* txtMaxsize = nullptr;

    QWidget* pnlAzure = nullptr;
    TqvComboBox* cmbSyogoAzure = nullptr;
    TqvCheckBox* chkFullTextIndexAzure = nullptr;
    TqvComboBox* cmbSize = nullptr;
    TqvComboBox* cmbEdition = nullptr;

    TqvStringGrid* grdFileGroup = nullptr;
    QToolButton* Btngrpdel = nullptr;

    TqvComboBox* cmbBkMode = nullptr;
    TqvComboBox* cmbGokan = nullptr;
    QLabel* lblContainment = nullptr;
    TqvComboBox* cmbContainment = nullptr;
    QWidget* pnlVersion8 = nullptr;
    TqvCheckBox* ChkAccess = nullptr;
    TqvRadioButton* radbtnsingle = nullptr;
    TqvRadioButton* radbtndbowner = nullptr;
    TqvCheckBox* chkReadOnly = nullptr;
    QGroupBox* GrpSettei = nullptr;
    TqvCheckBox* chkAnsiNull = nullptr;
    TqvCheckBox* chkTrigger = nullptr;
    TqvCheckBox* chkAutoUpdate = nullptr;
    TqvCheckBox* chkPageVerify = nullptr;
    TqvCheckBox* chkAutoClose = nullptr;
    TqvCheckBox* chkAutoShrink = nullptr;
    TqvCheckBox* chkAutoCreate = nullptr;
    TqvCheckBox* chkQuote = nullptr;
    TqvStringGrid* grdSetting = nullptr;

    TfraMemo* fraMemo = nullptr;
    TfraGrant* fraGrant = nullptr;

protected:
    void FormActivate() override;

private:
    Tfrmdb(TfrmObject& owner, const QString& schema, const QString& name);
    void createActions();
    void createLayout();
    QWidget* createGeneralPage();
    QWidget* createAzurePanel(QWidget* parent);
    QWidget* createFileGroupPage();
    QWidget* createOptionsPage();
    void connectSignals();
    void connectChange(QObject* control);
    void prepare(const QString& schema, const QString& name);
    void applyServerLayout();

    // The model into the controls (and back, EditedDatabase).
    void showModel(const DatabaseDef& def);
    void showFiles(const QList<QStringList>& files);
    void showFileGroups(const QList<QStringList>& groups);
    void showOptionRows(const QList<DatabaseOptionRow>& rows);
    void takeSnapshot();
    void showSource(bool drop);
    void showGrant();

    void pagObjectChange();
    // The script the compile runs, by the active page.
    [[nodiscard]] QStringList CompileScript();
    void OnChange();
    void txtNameChange();
    void azureTierChanged(bool sizeChosen);
    void ChkAccessClick();
    // The file and filegroup grids and the auto-growth panel.
    void connectGridSignals();
    void showPanel(const GrowthPanel& panel);
    // Leaving a panel edit: a whole number above 0 is stored into the current row, anything
    // else is told and the focus goes back. False when refused.
    bool leaveGrowthEdit(TqvNumEdit* edit);
    // The focused panel edit's exit check before a compile; false stops the compile.
    bool exitActiveControl();
    void grdFileSelectCell(int col, int row);
    void grdFileSetEditText(int col, int row);
    void grdFileGetPickListitems(int col, int row, QStringList& items);
    void grdFileEditButtonClick();
    void grdFileGroupSelectCell(int col, int row);
    void grdFileGroupSetEditText(int col, int row);
    void btnColDeleteClick();
    // The option grid.
    void grdSettingSelectCell(int col, int row);
    void grdSettingGetPickListitems(int col, int row, QStringList& items);
    void paintOptionCell(QPainter* painter, int col, int row, const QStyleOptionViewItem& option);

    ServerKind m_server;
    DatabaseDef m_loaded;
    QStringList m_languages;
    bool m_languagesRead = false;
    bool m_loading = false;
    bool m_created = false;
    bool m_panelShowing = false;
    bool m_checkingEdit = false;
};

// The open dispatcher's codes 1, 116 and 118.
void InstallDatabaseWindow();
