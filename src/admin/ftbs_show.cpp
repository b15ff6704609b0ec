// The filegroup and file window's loads: the file grid, the source page, the stored objects,
// the new and existing layouts and the page changes.
#include "admin/ftbs.h"

#include "admin/adminsession.h"

#include "admin/ftbs_load.h"
#include "controls/qvcomctrls.h"
#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "controls/qvstatusline.h"
#include "controls/qvstdctl.h"
#include "controls/selectionloop.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_action.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/qvpagectl.h"
#include "platform/db/dbquery.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/rmemo.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

namespace {

// Painting held from a page change until the new page is filled.
class TbsPaintFreeze {
public:
    // Keeps the earlier state instead of simply enabling again, because freezes nest: ChangePage
    // holds one while pagObjectChange takes another. The inner one then restores "off", and
    // painting resumes when the outer one ends.
    explicit TbsPaintFreeze(QWidget* w) : m_w(w), m_was(w->updatesEnabled()) { w->setUpdatesEnabled(false); }
    ~TbsPaintFreeze() { m_w->setUpdatesEnabled(m_was); }
    TbsPaintFreeze(const TbsPaintFreeze&) = delete;
    TbsPaintFreeze& operator=(const TbsPaintFreeze&) = delete;

private:
    QWidget* m_w;
    bool m_was;
};

} // namespace

// Brings the grid back to a header and one empty row, with every column in the plain edit style.
// ShowDefine fills it from there and calls applyEditStyles afterwards, since the styles set
// earlier are lost here.
void TfrmTBS::InitGrid()
{
    grdFile->Clear();
    const QList<TbsColumnHead> heads = TbsColumnHeads(m_kind);
    grdFile->setColCount(int(heads.size()));
    grdFile->setRowCount(2);
    grdFile->setFixedRows(1);
    grdFile->setFixedCols(0);
    grdFile->setDefaultCellSize(64, 17);
    QStringList header;
    for (int col = 0; col < heads.size(); ++col) {
        header << heads[col].header;
        // Only a stored width above 0 replaces the default; a column without a stored width reads
        // -1 and keeps the one from TbsColumnHeads.
        const int stored = m_storedWidths.value(col, -1);
        grdFile->setColWidths(col, stored > 0 ? stored : heads[col].width);
    }
    grdFile->setHeader(header);
    for (int col = 0; col < grdFile->ColCount(); ++col)
        grdFile->SetEditStyles(col, geSimple);
}

void TfrmTBS::applyEditStyles()
{
    grdFile->SetEditStyles(m_cols.C_PATH, geEllipsis);
    grdFile->SetEditStyles(m_cols.C_TYPE, geDropList);
    grdFile->SetEditStyles(m_cols.C_FG, gePickList);
    grdFile->SetEditStyles(m_cols.C_UNINEXT, geDropList);
}

// Rebuilds the grid from the server, or leaves the empty row for a new object, and refreshes the
// source text when it is in view. IsDrop only decides which script showSource puts there.
void TfrmTBS::ShowDefine(bool IsDrop)
{
    const WaitCursor wait;
    // The files are read in the window's database.
    const WindowDatabaseKeeper keep(OwnerForm());
    const QScopedValueRollback loading(m_loading, true);
    // Declared after loading, so it runs before m_loading is restored, and it also runs when a
    // read throws. The window therefore leaves a load unmodified in either case.
    const auto settle = qScopeGuard([this] { SetModified(false); });
    InitGrid();
    if (!IsNew()) {
        grdFile->setCurrentCell(0, 1);
        const QList<TbsFileRead> files = loadTbsFiles(OwnerForm()->dmSQLServer()->Connection(), m_server.version,
                                                      m_kind, FDatabase, txtName->text());
        // One row for the header and one blank row for a new file are added to the files: three
        // files make 5 rows, with the files in rows 1 to 3 and the blank one in row 4.
        if (m_kind == TbsKind::FileGroup)
            grdFile->setRowCount(int(files.size()) + 2);
        // A file window keeps its single row; a second one the server might return has no
        // place in it.
        const qsizetype shown = m_kind == TbsKind::FileGroup ? files.size() : std::min<qsizetype>(files.size(), 1);
        for (qsizetype i = 0; i < shown; ++i) {
            const QStringList cells = TbsRowOf(files[i], m_cols);
            for (int col = 0; col < cells.size(); ++col)
                grdFile->setCells(col, int(i) + 1, cells[col]);
        }
    }
    applyEditStyles();
    // Has to follow the filling and the row count, so that the saved state is the loaded one and
    // not the empty grid.
    grdFile->Save();
    grdFileSelectCell(grdFile->Col(), grdFile->Row());
    if (pageActive(tabSource) || SourceMode == smText)
        showSource(IsDrop);
}

void TfrmTBS::showSource(bool drop)
{
    TqvMemo* editor = fraMemo->txtSQL;
    editor->setText((drop ? GetDropSource() : GetCreateSource()).join(u"\r\n"_s));
    // Comes after setText, which is itself an undoable step; otherwise undo could bring back the
    // script shown before this load.
    editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    editor->setCursorPosition(0, 0);
}

// False only for an existing object viewed on a page other than the source, outside text mode.
bool TfrmTBS::IsCreate() const
{
    return IsNew() || SourceMode == smText || pageActive(tabSource);
}

// ---- stored objects ---------------------------------------------------------------------------

void TfrmTBS::ShowContents()
{
    const WindowDatabaseKeeper keep(OwnerForm());
    const CancelScope busy;
    IStatusLine* status = StatusLine();
    // Restores the default status text on every way out, including a server error while the read
    // is opened. The status line may be null, here and below.
    const auto reset = qScopeGuard([status] {
        if (status)
            status->SetDefMessage();
    });
    lstObject->clear();
    if (status)
        status->SetLoopMessage(0, 0);
    Query q(&OwnerForm()->dmSQLServer()->Connection());
    openStoredObjects(q, m_server.version, Option.ShowSysObj, FDatabase, txtName->text());
    // Without progress the items go in under one update lock.
    const bool locked = !Option.Progress;
    if (locked)
        lstObject->BeginUpdate();
    // Ends the update lock on a thrown error as well as on a normal return. It runs after
    // AlphaSort, so the sort falls under the same lock.
    const auto unlock = qScopeGuard([this, locked] {
        if (locked)
            lstObject->EndUpdate();
    });
    for (int row = 0; row < q.loadedCount(); ++row) {
        // Escape ends the filling but not the method: the objects added so far stay in the list
        // and are sorted.
        if (EscPressed())
            break;
        const TbsStoredObject object = storedObjectAt(q, row);
        // The order of the sub-items matters to popOpenClick, which takes the schema from position
        // 0 and the parent from position 2.
        lstObject->addItem(TqvListItem{object.name, {object.schema, object.typeText, object.parent}, object.image});
        if (!locked)
            lstObject->viewport()->repaint();
    }
    lstObject->AlphaSort();
}

void TfrmTBS::popOpenClick()
{
    TfrmObject* owner = OwnerForm();
    if (!owner || lstObject->Selected() < 0)
        return;
    TqvListSelection selection(*lstObject);
    ListLoopScope scope(*lstObject);
    // Read once before the walk, so that every selected object is opened in the same database.
    const QString database = cmbDatabase->currentText();
    walkSelection(selection, ListLoopScope::cancelFn(), scope.progressFn(), [&](int row) {
        const TqvListItem item = lstObject->item(row);
        const QString schema = item.subItems.value(0);
        const QString parent = item.subItems.value(2);
        owner->OpenObject(item.imageIndex, database, schema, item.caption, Option.OpenMode, false, 0, parent);
        mainForm().RecentObjectCheck(owner, item.imageIndex, database, schema, item.caption, parent);
        return StepResult::Done;
    });
}

// ---- new and existing, pages --------------------------------------------------------------------

void TfrmTBS::ChangedIsNew()
{
    const TdmSQLServer& dm = *OwnerForm()->dmSQLServer();
    if (IsNew()) {
        setWindowTitle(TbsNewCaption(m_kind));
        SetTaskCaption(u"新規"_s);
    } else {
        setWindowTitle(TbsWindowKey(m_kind, cmbDatabase->currentText(), txtName->text(), dm.Server(), dm.DataBase())
                       + OwnerForm()->ConnectionSuffix());
        SetTaskCaption(txtName->text());
    }
    pnlName->setEnabled(IsNew());
    // Hiding a tab can itself move the current page, so the flag is raised before the tabs are
    // touched and marks such moves as the window's own.
    const QScopedValueRollback switching(m_pageSwitching, true);
    pagObject->setTabVisible(pagObject->indexOf(tabSource), !IsNew());
    pagObject->setTabVisible(pagObject->indexOf(tabContents), !IsNew() && m_kind == TbsKind::FileGroup);
    // The page in view may just have been hidden, for example the source page when the window
    // turns to a new object. The definition page is not hidden here and serves as the fallback.
    if (!pagObject->isTabVisible(pagObject->currentIndex()))
        pagObject->setCurrentWidget(tabDefine);
    UpdateActions();
}

// Returns false when the change is refused and the old page stays. Otherwise pending edits have
// been compiled or given up, the page has moved, and its content is read again from the server.
bool TfrmTBS::ChangePage(int index)
{
    if (index == pagObject->currentIndex())
        return true;
    if (Modified()) {
        switch (MsgBox(u"情報が変更されています。コンパイルしますか？"_s, MB_ICONQUESTION | MB_YESNOCANCEL)) {
        case IDYES:
            // A compile that fails or stops leaves the window modified, which refuses the change.
            RunWindowAction([this] { Compile(this); });
            if (Modified())
                return false;
            break;
        case IDNO:
            // Asked once: a cell editor that commits while the box takes the focus does not
            // ask again, the reload below discards its text too.
            SetModified(false);
            break;
        default:
            return false;
        }
    }
    const TbsPaintFreeze freeze(this);
    {
        // The flag covers only the move itself; it is restored before the load below starts.
        const QScopedValueRollback switching(m_pageSwitching, true);
        pagObject->setCurrentIndex(index);
    }
    RunWindowAction([this] { pagObjectChange(); });
    return true;
}

// The definition is read again whichever page is entered, because the source is built from the
// window's state. ShowDefine has already filled the editor for the source page by the time
// ShowData runs, and the object list is read last, only when its page is active.
void TfrmTBS::pagObjectChange()
{
    const TbsPaintFreeze freeze(this);
    ShowDefine(false);
    if (pageActive(tabContents)) {
        SetModified(false);
        ShowContents();
    }
    if (pageActive(tabSource))
        fraMemo->ShowData();
}

void TfrmTBS::Reload(QObject* Sender)
{
    Q_UNUSED(Sender);
    // The question appears only when there are edits to lose. Any answer but yes leaves them as
    // they are, with nothing read.
    if (Modified() && MsgBox(u"全ての変更を取り消しますか？"_s, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    pagObjectChange();
}
