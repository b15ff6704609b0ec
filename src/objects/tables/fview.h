#pragma once
// TfrmView: the definition window of one view (type 47). The definition page shows the
// view's columns and edits the comments of the view and its columns; the source page edits
// the whole text, and compiling it re-creates the view with its triggers and permissions.
// The data and plan pages are hosts for their frames. Loading, scripts and the hidden
// writer live in fview_load and fview_build.
#include "objects/common/qvdefform.h"
#include "objects/common/scriptenv_sql.h"
#include "objects/tables/fview_model.h"

#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QSplitter;
class TTableDataPage;
class TfraExplan;
class TTableColumnGrid;
class TfraCross;
class TfraGrant;
class TqvStrEdit;
class Worksheet;

// The columns of the definition page's grid.
enum ViewGridColumn { vgName, vgType, vgLength, vgNotNull, vgDefault, vgComment, vgColumnCount };

class TfrmView final : public TqvDefinitionForm {
    Q_OBJECT
public:
    // Opens the window of the view (an empty name: a new view) on the page of the mode;
    // DefTopRecord above 0 replaces the option's row count of the data page. SilentAbort
    // when the view's window is already open (it comes forward) or the view is gone.
    static TfrmView* Create(TfrmObject& AOwner, const QString& Database, const QString& Schema,
                            const QString& ObjectName, TOpenMode OpenMode, int DefTopRecord = 0);

    // The view's definition report without a window (fview_report.cpp): GetExcelFile writes
    // a workbook of its own into Path, named after the view; GetExcelSheet fills the
    // caller's sheet. Both end with SilentAbort, which the caller takes as the normal end of
    // the object; a view that is gone is told first. Errors of the load or the writer
    // propagate.
    [[noreturn]] static void GetExcelFile(TfrmObject& AOwner, const QString& RepName, const QString& Database,
                                          const QString& Schema, const QString& ObjectName, const QString& Path);
    [[noreturn]] static void GetExcelSheet(TfrmObject& AOwner, const QString& RepName, const QString& Database,
                                           const QString& Schema, const QString& ObjectName, Worksheet& Sheet);

    // Which report definitions are a view's, and writing one for a window; the reports
    // library registers them. Without them the window offers no report items.
    struct ReportHooks {
        std::function<bool(const QString& definition)> isViewReport;
        std::function<void(TfrmView& window, const QString& definition)> run;
    };
    static void SetReportHooks(ReportHooks hooks);
    // Puts the view reports among the main window's report items into the window's menu
    // (enabled for an existing view) and its output menu, the last name first.
    void SetReportList();
    // Writes the report of the item's definition for this window.
    void ReportClick(const QAction* Sender);

    TfrmView(TfrmObject& owner, const DefinitionKind& kind, int defTopRecord);
    ~TfrmView() override;

    QLabel* lblComment = nullptr;
    TqvStrEdit* txtComment = nullptr;
    TTableColumnGrid* grdColumn = nullptr;
    QWidget* tabData = nullptr;
    TTableDataPage* DataPage = nullptr;   // on tabData; its condition panel moves to the plan page
    QWidget* tabExplan = nullptr;
    QSplitter* splExplan = nullptr;       // on tabExplan: the condition panel over the plan
    TfraExplan* fraExplan = nullptr;
    QWidget* tabGrant = nullptr;
    TfraGrant* fraGrant = nullptr;
    QWidget* tabCross = nullptr;
    TfraCross* fraCross = nullptr;

    // The columns the data page selects; every load of the data page keeps it in line.
    QStringList FShowFld;

    [[nodiscard]] int DefTopRecord() const { return m_defTopRecord; }
    // The view as the widgets show it now (names, comments, grid rows).
    [[nodiscard]] ViewDef EditedView() const;

    void ChangedIsNew() override;

    // Leaving a name box of a new view: the template, or the rename in its text.
    void txtNameExit(QWidget* box);
    void grdColumnSelectCell(int col, int row);
    void grdColumnSetEditText(int col, int row);
    void grdColumnEditButtonClick();

protected:
    bool LoadDefinition() override;
    void ShowPage(QWidget* activePage) override;
    [[nodiscard]] QStringList CreateScript() override;
    [[nodiscard]] QStringList DropScript() override;
    [[nodiscard]] QStringList OutputScript() override;
    [[nodiscard]] QStringList GrantScript() override;
    [[nodiscard]] DefinitionScript CompileScript() override;
    void AfterCompile() override;
    [[nodiscard]] QString DropStatement() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void ReleaseForClose() override;

private:
    class DataSubject;
    // The SELECT of the data page, explained on the plan page.
    void showPlan();

    void createDefinePage();
    void createPages();
    void setupGrid();
    void connectBoxes();
    void rebuildMenu();
    void fillGrid(const QList<ViewColumn>& columns);
    void fitCommentColumn();
    [[nodiscard]] bool azure() const;
    [[nodiscard]] ScriptEnv scriptEnv(TSourceMode mode) const;
    // The full script of the view as it stands on the server, with the window's comments.
    [[nodiscard]] QStringList fullScript(const ScriptEnv& env);

    std::unique_ptr<DataSubject> m_dataSubject;
    int m_defTopRecord = 0;
    bool m_viewShownOnce = false;
};

// Registers the window as the opener of views (type 47) for the object lists and its
// script writer with the script output.
void InstallViewWindow();
