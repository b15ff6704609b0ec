// The database window's option grid (servers from version 9): which cells take input, their
// drop-downs and the face painted over what cannot be set.
#include "admin/fdb.h"

#include "admin/fdb_load.h"
#include "controls/qvgrid.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvsub_error.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"

#include <QPainter>
#include <QStyleOptionViewItem>

using namespace Qt::StringLiterals;

void Tfrmdb::grdSettingSelectCell(int col, int row)
{
    // Row 0 is the header.
    if (row < 1)
        return;
    grdSetting->setGridMode(geAccess);
    const QString label = grdSetting->Cells(0, row);
    // Editing needs the value column, a server other than Azure and a rule that allows it. Name
    // and containment come from the controls, so an unsaved change counts at once.
    const bool editable =
        col == 1 && !m_server.azure && optionEditable(label, txtName->text(), cmbContainment->currentIndex());
    // The current options are read, one flag is changed and the set is written back, so the grid's
    // other options survive a cell change.
    TqvGridOptions options = grdSetting->Options();
    options.setFlag(goEditing, editable);
    grdSetting->setOptions(options);
    grdSetting->SetEditStyles(1, optionPlainText(label) ? geSimple : gePickList);
}

void Tfrmdb::grdSettingGetPickListitems(int col, int row, QStringList& items)
{
    Q_UNUSED(col);
    const QString label = grdSetting->Cells(0, row);
    const OptionRowRule* rule = optionRowRule(label);
    // A failed read is told under the list and asked again at the next drop-down.
    if (rule && rule->pick == OptionPick::Language && !m_languagesRead)
        m_languagesRead = TryRead([this] { m_languages = loadLanguages(OwnerForm()->dmSQLServer()->Connection()); },
                                  u"言語の一覧を読み込めませんでした。"_s);
    // Until a read succeeds, 既定の言語 offers whatever m_languages holds, possibly nothing.
    items = optionPickList(label, m_languages);
}

void Tfrmdb::paintOptionCell(QPainter* painter, int col, int row, const QStyleOptionViewItem& option)
{
    if (row < 1)
        return;
    const QString label = grdSetting->Cells(0, row);
    const QString text = grdSetting->Cells(col, row);
    // Returning here leaves the cell as the grid drew it.
    if (!optionPainted(label, col, text, cmbContainment->currentIndex()))
        return;
    painter->save();
    painter->fillRect(option.rect, option.palette.button());
    painter->setPen(option.palette.buttonText().color());
    // The fill has covered the cell's text, so it is drawn again, two pixels in from the left.
    painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}
