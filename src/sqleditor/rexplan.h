#pragma once
// TfraExplan: the estimated execution plan of one statement as a tree with cost figures,
// which the user can copy as text or write to a workbook. A host window (the SQL window's
// plan page, a view window's plan page) puts the frame on a page, registers its queries
// with itself (`RegisterQueries`), then calls `SetSQL` and `ShowData`; a failure of the plan
// reaches the host, which reports it.
#include "platform/db/dbquery.h"

#include <QFrame>
#include <QList>
#include <QStringList>

#include <vector>

class QAction;
class QToolBar;
class TqvForm;
class TqvTreeView;
struct PlanNode;

class TfraExplan final : public QFrame {
    Q_OBJECT
public:
    explicit TfraExplan(QWidget* parent = nullptr);
    ~TfraExplan() override;

    // Both queries follow the host's connection from now on (the frame is their holder).
    void RegisterQueries(TqvForm& host);
    // The object column takes the width left by the others unless the host fixes it.
    void SetObjectColumnWidth(int width);

    // The statement to explain. qryData holds it so the host can read its parameters
    // (searched for unless it starts with CREATE); the text is kept with every line ending
    // in CR LF. The tree stays as it is until ShowData.
    void SetSQL(const QString& Value);
    [[nodiscard]] QString SQL() const { return FSQL; }
    void ShowData() { ShowPlan(); }
    // Builds the tree from the server's estimated plan. When the server refuses the plan
    // mode, or ignores it (the probe came back as rows: the statement is never sent), the
    // user is told and the tree stays; an answer that is no plan is told and leaves the tree
    // empty; any other failure switches the mode off again and propagates. The mode is
    // always off again afterwards.
    void ShowPlan();

    // The tool buttons' commands.
    void btnCopyClick();
    void btnExcelClick();

    // The tree in display order: each node's level, text and sub-items.
    struct Line {
        int level = 0;
        QString text;
        QStringList subItems;
    };
    [[nodiscard]] QList<Line> PlanLines() const;
    [[nodiscard]] QStringList Captions() const;

    QToolBar* tolLeft = nullptr;
    QAction* btnExcel = nullptr;
    QAction* btnCopy = nullptr;
    TqvTreeView* lstPlan = nullptr;   // its header is the plan's header control
    Query qryData;
    Query qryPlan;

private:
    void createActions();
    void createLayout();
    void setPlanMode(bool on);
    void fillTree(const std::vector<PlanNode>& nodes);

    QString FSQL;
    QString FTableName;
};

// The plan as a new workbook saved atomically under `file`: captions in row 1, columns 1 and
// 2 fifty characters wide, one row per line from row 3 (the text with its level prefix, then
// the five shown sub-items). Throws WorkbookError; an existing file stays whole on failure.
void WritePlanWorkbook(const QString& file, const QStringList& captions, const QList<TfraExplan::Line>& lines);
