#pragma once
// TfrmTBS: the definition window of one filegroup (type 69) or one file (any other code,
// 71 from every caller) of a database: the files in an editable grid, the object's script
// on the source page and, for an existing filegroup, the tables, indexes and constraints
// stored in it. The kind is fixed at construction; the rules live in ftbs_model and the
// reads in ftbs_load.
#include "admin/ftbs_model.h"
#include "core/qvsub_options.h"
#include "objects/common/scriptenv_sql.h"
#include "shell/qvforms.h"

class QAction;
class QMenu;
class QPainter;
class QStyleOptionViewItem;
class TfraMemo;
class TqvComboBox;
class TqvCommandBar;
class TqvListView;
class TqvPageControl;
class TqvStrEdit;
class TqvStringGrid;

class TfrmTBS final : public TqvForm {
    Q_OBJECT
public:
    // Opens the filegroup (TabImage 69) or file ObjectName of Database, or a new one for an
    // empty name, on the page OpenMode asks for. An open window of the same key comes
    // forward and the construction ends in SilentAbort; a read that fails leaves no window.
    static TfrmTBS* Create(TfrmObject& AOwner, const QString& Database, const QString& ObjectName, int TabImage,
                           TOpenMode OpenMode);
    ~TfrmTBS() override;

    [[nodiscard]] TbsKind kind() const { return m_kind; }
    [[nodiscard]] const TbsColumns& columns() const { return m_cols; }
    [[nodiscard]] const QString& database() const { return FDatabase; }

    // Reloads the grid from the server (a new window: the empty grid) and takes its
    // snapshot; the source page, when shown, gets the DROP (drop) or CREATE script.
    void ShowDefine(bool IsDrop);
    // The stored objects of the filegroup into the list; Esc stops the read.
    void ShowContents();
    // True when the statements build a whole object: a new window, a script constructor or
    // the source page showing.
    [[nodiscard]] bool IsCreate() const;

    // The CREATE and DROP scripts of the present state, for the source page, and the ALTER
    // statements from the last load to the grid as it stands.
    [[nodiscard]] QStringList GetCreateSource() const;
    [[nodiscard]] QStringList GetDropSource() const;
    [[nodiscard]] QStringList GetAlterSource() const;
    // The boxes and the grid as they stand, and as the last load left them.
    [[nodiscard]] TbsDef EditedDef() const;
    [[nodiscard]] TbsDef LoadedDef() const;

    // Checks the definition page, then runs the create script (new window), the ALTER
    // statements or the source page's text on the DDL road. Ends in SilentAbort when a check
    // fails or the user declines.
    void Compile(QObject* Sender) override;
    // Compile while modified or on the source page; delete once the object exists.
    void UpdateActions();
    // Removes the window's file, or the filegroup's files (and with the box the filegroup),
    // and closes the window.
    void actDeleteExecute();
    // Drops the selected stored objects over the batch rule of Option.DelErr.
    void popDelClick();

    void ChangedIsNew() override;
    void Reload(QObject* Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;
    QMenu* MergedMenu() const override { return mnuFile; }

    // The page change the user asks for: a modified window asks first; false when refused.
    bool ChangePage(int index);
    // Opens every selected stored object, in list order until Esc.
    void popOpenClick();

    // Grid handlers, public for the window's tests.
    void grdFileSelectCell(int col, int row);
    void grdFileSetEditText(int col, int row);
    void grdFileGetPickListitems(int col, int row, QStringList& items);
    void grdFileEditButtonClick();

    QAction* actCompile = nullptr;
    QAction* actDelete = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actExit = nullptr;
    QAction* popOpen = nullptr;
    QAction* popDel = nullptr;
    QMenu* mnuFile = nullptr;
    QMenu* popObject = nullptr;
    TqvCommandBar* tolCmd = nullptr;
    QWidget* pnlName = nullptr;
    TqvComboBox* cmbDatabase = nullptr;
    TqvStrEdit* txtName = nullptr;
    TqvPageControl* pagObject = nullptr;
    QWidget* tabDefine = nullptr;
    QWidget* tabSource = nullptr;
    QWidget* tabContents = nullptr;
    TqvStringGrid* grdFile = nullptr;
    TfraMemo* fraMemo = nullptr;
    TqvListView* lstObject = nullptr;

protected:
    void FormActivate() override;

private:
    TfrmTBS(TfrmObject& owner, const QString& database, const QString& name, int tabImage, TOpenMode mode);
    void createActions();
    void createLayout();
    void connectSignals();
    void InitGrid();
    void applyEditStyles();
    void showSource(bool drop);
    void pagObjectChange();
    void OnChange();
    void cmbDatabaseDropDown();
    void drawCell(QPainter* painter, int col, int row, const QStyleOptionViewItem& option);
    void lstObjectKeyDown(int key);
    [[nodiscard]] bool pageActive(const QWidget* page) const;
    [[nodiscard]] ScriptEnv scriptEnv() const;
    [[nodiscard]] QStringList compileScript() const;
    void checkInput(const TbsDef& def);

    ServerKind m_server;
    TbsKind m_kind;
    TbsColumns m_cols;
    QString FDatabase;
    QStringList FFileGroup;
    bool m_fileGroupsRead = false;
    QList<int> m_storedWidths;
    bool m_loading = false;
    bool m_pageSwitching = false;
};

// The open dispatcher's code 69.
void InstallFileGroupWindow();
