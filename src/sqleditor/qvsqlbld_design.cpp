// The builder's design written into the editor and the editor's text read back into
// boxes, joins and grid rows.
#include "sqleditor/qvsqlbld.h"

#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "core/qvsub_format.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "sqleditor/qvsqlbld_build.h"


using namespace Qt::StringLiterals;

namespace {

// Handed to the parser, whose ESQLParseError brings it back to SQLToDesign for display.
const QString kRefusal = u"この SQL は、SQLビルダ上に表示する事は出来ません。"_s;

} // namespace

// Marks a conversion as running. The old state is put back rather than cleared, so a guard inside
// another leaves the flag set until the outer one ends.
TqvDesignGuard::TqvDesignGuard(TqvSQLDesigner* designer) : m_designer(designer), m_was(designer->SQLDesign())
{
    designer->setSQLDesign(true);
}

TqvDesignGuard::~TqvDesignGuard()
{
    m_designer->setSQLDesign(m_was);
}

void TqvSQLDesigner::DesignToSQL()
{
    // The flag stops a conversion from being started again by changes that a running one makes.
    if (FSQLDesign || !Connection() || !FGrid || !FSQLText)
        return;
    const TqvDesignGuard guard(this);
    const WaitCursor wait;
    try {
        writeDesign();
    } catch (...) {
        finishDesignStep();
        throw;
    }
    finishDesignStep();
}

void TqvSQLDesigner::writeDesign()
{
    TqvDesign design;
    design.type = FSQLType;
    design.viewName = FViewName;
    for (const TqvSQLBuildTable* box : std::as_const(FTables))
        design.tables.append({box->GetDatabase() + box->GetSchema(), box->TableName(), box->Alias(), box->GetRefName()});
    // Joins refer to tables by their place in FTables, so design.tables must keep that order, and
    // both boxes of a connection must be in the list.
    for (const auto& c : FConnects)
        design.joins.append({int(FTables.indexOf(c->FromTable())), int(FTables.indexOf(c->ToTable())), c->FromColumn(),
                             c->ToColumn(), c->ConnectType()});
    QList<TqvDesignRow> rows;
    for (int r = FGrid->FixedRows(); r < FGrid->RowCount(); ++r)
        rows.append(FGrid->Rows(r));
    const QString statement = DesignStatement(design, rows);
    // Row 0 of the list is the first row below the fixed ones. Only the sort cells can have been
    // rewritten, and only cells that differ are set.
    for (int r = 0; r < rows.size(); ++r) {
        const int row = r + FGrid->FixedRows();
        for (const int col : {int(gcSort), int(gcSortOrder)})
            if (FGrid->Cells(col, row) != rows[r].value(col))
                FGrid->setCells(col, row, rows[r].value(col));
    }
    replaceText(statement.isEmpty() ? QString() : FormatSQL(statement));
}

// As an edit, so the editor counts the new text as modified and the user can undo it.
void TqvSQLDesigner::replaceText(const QString& text)
{
    FSQLText->selectAll();
    if (text.isEmpty())
        FSQLText->removeSelectedText();
    else
        FSQLText->replaceSelectedText(text);
}

// Whatever happened, the editor is left usable and the builder in step with it.
void TqvSQLDesigner::finishDesignStep()
{
    if (FSQLText)
        FSQLText->setCursorPosition(0, 0);
    // SQLToDesign compares the editor with this text, so a statement the builder has just written
    // is not read back.
    setSaveSQL(FSQLText ? FSQLText->text() : QString());
    if (FGrid)
        FGrid->Save();
}

void TqvSQLDesigner::SQLToDesign()
{
    if (FSQLDesign || !Connection() || !FGrid || !FSQLText || FSQLText->text() == FSaveSQL)
        return;
    const TqvDesignGuard guard(this);
    const WaitCursor wait;
    // Old boxes and rows go first; readDesign uses its table indexes directly on FTables, which
    // therefore has to start empty.
    Clear();
    FGrid->Clear();
    try {
        readDesign();
    } catch (const ESQLParseError& e) {
        // The same text is not read again: the refusal is finished like a read.
        Clear();
        FGrid->Clear();
        FGrid->setRowCount(FGrid->FixedRows() + 1);
        finishDesignStep();
        // The wait cursor is still in force here, so the message gets a normal arrow.
        const ArrowOverBusy arrow;
        if (OnRefused)
            OnRefused(e.message());
        else
            MsgBox(e.message(), MB_ICONWARNING);
        return;
    } catch (...) {
        // Other errors are passed on, but the text is marked as read before that.
        finishDesignStep();
        throw;
    }
    finishDesignStep();
}

void TqvSQLDesigner::readDesign()
{
    const std::optional<TqvParsedDesign> parsed = ParseDesignText(FSQLText->text(), kRefusal);
    if (!parsed) {
        FGrid->setRowCount(FGrid->FixedRows() + 1);
        return;
    }
    FViewName = parsed->viewName;
    // Set before the boxes are added, as fillTable looks at FSQLType to decide on the "*" entry.
    setSQLType(parsed->type == sqltNone ? sqltSelect : parsed->type);
    QList<TqvDesignBox> boxes;
    for (const TqvParseItem& t : parsed->tables) {
        const TqvSQLBuildTable* box = AddTable(t.FObjectName, t.FAlias);
        // Alias and columns are taken from the finished box, not from the statement, so the
        // columns must be loaded by the time AddTable returns.
        boxes.append({box->Alias(), box->ItemList()->columns()});
    }
    const TqvDesignRead read = DesignFromParse(*parsed, boxes);
    // One more row than was read, as the empty entry row: with 1 fixed row and 3 read rows the
    // grid gets 5.
    FGrid->setRowCount(FGrid->FixedRows() + int(read.rows.size()) + 1);
    for (int r = 0; r < read.rows.size(); ++r)
        for (int c = 0; c < gcCount; ++c)
            FGrid->setCells(c, r + FGrid->FixedRows(), read.rows[r].value(c));
    for (const TqvDesignJoinRead& j : read.joins) {
        // The indexes count the boxes in the order they were added, which has to be the order of
        // FTables.
        TqvSQLBuildConnect* c = AddConnect(FTables[j.from], FTables[j.to], j.fromColumn, j.toColumn);
        c->setConnectType(j.type);
        c->setJoinType(j.join);
    }
}

// For callers that cannot deal with exceptions. Refused statements are handled inside SQLToDesign;
// other standard exceptions end here as an error message.
void TqvSQLDesigner::SQLToDesignShown()
{
    try {
        SQLToDesign();
    } catch (const SilentAbort&) {
        // Told where it happened, or the user cancelled: nothing more to say.
    } catch (const std::exception& e) {
        MsgBox(QString::fromUtf8(e.what()), MB_ICONERROR);
    }
}
