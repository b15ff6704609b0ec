// The record-per-column grid's side of the frame. This build has no such grid yet: the
// frame shows the record-per-row grid only, and the grid type stays on it.
#include "controls/rdata.h"

#include "controls/qvdbgrid.h"
#include "core/qvsub_options.h"

#include <QFontMetrics>

#include <algorithm>

void TfraData::createGrid2()
{
}

QWidget* TfraData::grid2Widget() const
{
    return nullptr;
}

void TfraData::bindGrid2()
{
}

void TfraData::unbindGrid2()
{
}

void TfraData::grid2ButtonStyles()
{
}

void TfraData::grid2ReadOnly(bool readOnly)
{
    Q_UNUSED(readOnly);
}

// What the grid would start with: DataColWidthH letters "A" in the data font.
int TfraData::grid2DefaultColWidth() const
{
    return QFontMetrics(grdData1->font()).horizontalAdvance(QString(std::max(0, Option.DataColWidthH), u'A'));
}

void TfraData::setGrid2DefaultColWidth(int pixels)
{
    Q_UNUSED(pixels);
}

QMenu* TfraData::grid2PopupAt(QPoint pos) const
{
    Q_UNUSED(pos);
    return nullptr;
}

void TfraData::grid2RememberRow(QPoint pos)
{
    Q_UNUSED(pos);
}

void TfraData::grid2ClearSelection()
{
}

void TfraData::grdData2TitleClick(TRow* row)
{
    Q_UNUSED(row);
    FTitleClicked = true;
}
