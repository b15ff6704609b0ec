// The filegroup and file window's grid: which cells are edited, what an edit changes, the
// pick lists, the path button and the usage bars.
#include "admin/ftbs.h"

#include "admin/adminsession.h"
#include "admin/fdb_load_texts.h"
#include "admin/fserverpath.h"
#include "controls/qvgrid.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvsub_error.h"
#include "platform/db/dbquery.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"

#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyleOptionViewItem>

using namespace Qt::StringLiterals;

namespace {

void setGridEditing(TqvStringGrid* grid, bool on)
{
    TqvGridOptions options = grid->Options();
    options.setFlag(goEditing, on);
    grid->setOptions(options);
}

} // namespace

void TfrmTBS::grdFileSelectCell(int col, int row)
{
    if (row < 1)
        return;
    const bool editable = TbsCellEditable(m_cols, col, row, grdFile->SaveRowCount(),
                                          grdFile->GetSaveCells(m_cols.C_TYPE, row), grdFile->Cells(m_cols.C_TYPE, row));
    setGridEditing(grdFile, editable);
}

void TfrmTBS::grdFileSetEditText(int col, int row)
{
    if (m_kind == TbsKind::FileGroup && row == grdFile->RowCount() - 1 && !grdFile->Cells(col, row).isEmpty())
        grdFile->setRowCount(grdFile->RowCount() + 1);
    if (grdFile->Cells(m_cols.C_TYPE, row) == QString::fromUtf16(kTbsLogType))
        grdFile->setCells(m_cols.C_FG, row, QString());
    grdFile->viewport()->update();
    if (!m_loading && (Modified() || grdFile->IsChanged()))
        SetModified(true);
}

void TfrmTBS::grdFileGetPickListitems(int col, int row, QStringList& items)
{
    Q_UNUSED(row);
    items.clear();
    if (col == m_cols.C_FG) {
        // Read once per window: the filegroups of the database the file goes into, which
        // the shared session need not be in.
        if (!m_fileGroupsRead) {
            TfrmObject* owner = OwnerForm();
            m_fileGroupsRead = TryRead(
                [&] {
                    const WindowDatabaseKeeper keep(owner);
                    if (const QString database = cmbDatabase->currentText(); !database.trimmed().isEmpty())
                        owner->ExecuteSQL(owner->Use(database));
                    owner->GetFileGroup(FFileGroup);
                },
                u"ファイルグループの一覧を読み込めませんでした。"_s);
        }
        items = FFileGroup;
        return;
    }
    items = TbsFixedPickList(m_cols, col);
}

void TfrmTBS::grdFileEditButtonClick()
{
    const int row = grdFile->Row();
    if (row < 1)
        return;
    QString root;
    {
        Query q(&OwnerForm()->dmSQLServer()->Connection());
        OpenCatalogQuery(q, dbRootDirQuery(), {});
        root = q.isEmpty() ? QString() : CatalogCell(q, 0, 0).trimmed();
    }
    // The file is created on the server: the folder is typed as the server writes it, the
    // dialog offering this machine's folders only for a server on the same machine.
    QString folder = TbsStartFolder(grdFile->Cells(m_cols.C_PATH, row), root);
    if (!ServerPathDialog::Execute(this, u"ファイル作成先を選択して下さい。"_s, ServerPathDialog::Kind::Folder, folder))
        return;
    if (folder.trimmed().isEmpty())
        return;
    grdFile->SetEditText(m_cols.C_PATH, row,
                         TbsChosenPath(m_kind, folder.trimmed(), grdFile->Cells(m_cols.C_NAME, row), txtName->text(),
                                       grdFile->Cells(m_cols.C_TYPE, row)));
}

void TfrmTBS::drawCell(QPainter* painter, int col, int row, const QStyleOptionViewItem& option)
{
    if (row < 1)
        return;
    if (m_kind == TbsKind::File && col == m_cols.C_FG &&
        grdFile->Cells(m_cols.C_TYPE, row) == QString::fromUtf16(kTbsLogType)) {
        painter->fillRect(option.rect, option.palette.button());
        return;
    }
    if (col != m_cols.C_PER || grdFile->Cells(m_cols.C_PATH, row).isEmpty())
        return;
    const TbsUsageBar bar = TbsUsageBarOf(option.rect, grdFile->Cells(col, row));
    painter->save();
    painter->fillRect(bar.frame, QColor(Qt::magenta));
    if (!bar.fill.isEmpty())
        painter->fillRect(bar.fill, QColor(Qt::blue));
    painter->restore();
}
