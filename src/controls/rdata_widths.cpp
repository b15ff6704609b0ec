/*
 * Remembers the data grid's column widths in an ini file per table. applyColumnWidths sizes the
 * columns from that file, or caps them when there is none or it fails, and sets m_widthsApplied
 * once a read went through. qryDataBeforeClose writes the widths back only when that flag is set.
 * A file error ends as a status line message and does not stop the caller.
 */
#include "controls/rdata.h"

#include "controls/qvdbgrid.h"
#include "controls/qvstatusline.h"
#include "core/qvsub.h"
#include "core/qvsub_file.h"
#include "core/qvsub_ini.h"
#include "core/qvsub_options.h"
#include "platform/text/textcodec.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QScopeGuard>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kSectionV = u"COLWIDTH_V"_s;
const QString kSectionH = u"COLWIDTH_H"_s;
const QString kAllKey = u"(ALL)"_s;

// Beyond 99 columns laying out every width costs more than it gives, unless the user asks.
constexpr int kMaxWidthColumns = 99;

QString widthFolder()
{
    return FolderOrFallback(Option.TempDir, AppDataDir + u"temp/"_s);
}

void tellWidthFailure(const TextFileError& e)
{
    if (IStatusLine* status = StatusLine())
        status->SetMessage(u"列幅ファイルを使用できません: "_s + e.path() + u" ("_s + e.message() + u')');
}

} // namespace

// An empty result means that no widths are kept here; the reading and the writing side both test
// for it.
QString TfraData::ColumnWidthFile() const
{
    if (!KeepsColumnWidths(HostKind()) || FTableName.isEmpty())
        return {};
    return ColumnWidthFileName(widthFolder(), FDBName, FTableName);
}

// The cap is a pixel width: as many letters A in the grid's font as the option says. A negative
// option counts as 0.
int TfraData::ColumnWidthCap() const
{
    return QFontMetrics(grdData1->font()).horizontalAdvance(QString(std::max(0, Option.DataColWidthV), u'A'));
}

bool TfraData::columnWidthsHandled() const
{
    return grdData1->Columns().Count() <= kMaxWidthColumns || Option.Draw100ColOver;
}

void TfraData::applyColumnWidths()
{
    if (!grdData1->dataSet() || !columnWidthsHandled())
        return;
    const int cap = ColumnWidthCap();
    TDBGridColumns& columns = grdData1->Columns();
    columns.BeginUpdate();
    // The guard ends the update on the early return and on an exception as well, so BeginUpdate
    // always gets its partner.
    const auto end = qScopeGuard([&columns] { columns.EndUpdate(); });
    const QString file = ColumnWidthFile();
    if (!file.isEmpty()) {
        try {
            QDir().mkpath(widthFolder());
            readColumnWidths(IniFile(file, OptionEncoding()), cap);
            // Set only after the whole read succeeded. After a failure the flag is not set here,
            // and control falls through to the plain capping below.
            m_widthsApplied = true;
            return;
        } catch (const TextFileError& e) {
            tellWidthFailure(e);
        }
    }
    for (int i = 0; i < columns.Count(); ++i)
        columns[i]->SetWidth(std::min(columns[i]->Width(), cap));
}

void TfraData::readColumnWidths(const IniFile& ini, int cap)
{
    TDBGridColumns& columns = grdData1->Columns();
    for (int i = columns.Count() - 1; i >= 0; --i) {
        TColumn* c = columns[i];
        const int stored = ini.ReadInteger(kSectionV, c->Title()->Caption(), 0);
        // A stored width is taken as it is, even above the cap. With a cap of 200, a column 350
        // wide and no entry gets 200; an entry of 500 gives 500. A missing entry reads as 0 and so
        // counts as none.
        c->SetWidth(stored < 1 ? std::min(c->Width(), cap) : stored);
    }
    const int all = ini.ReadInteger(kSectionH, kAllKey, 0);
    if (all > 0)
        setGrid2DefaultColWidth(all);
}

void TfraData::qryDataBeforeClose()
{
    if (m_widthsApplied)
        writeColumnWidths();
}

void TfraData::writeColumnWidths()
{
    const QString file = ColumnWidthFile();
    const TDBGridColumns& columns = grdData1->Columns();
    // Captions are the keys of the entries, so nothing is written when the first column has none.
    if (file.isEmpty() || !columnWidthsHandled() || columns.Count() == 0 || columns[0]->Title()->Caption().isEmpty())
        return;
    try {
        QDir().mkpath(widthFolder());
        IniFile ini(file, OptionEncoding());
        for (int i = 0; i < columns.Count(); ++i)
            ini.WriteInteger(kSectionV, columns[i]->Title()->Caption(), columns[i]->Width());
        ini.WriteInteger(kSectionH, kAllKey, grid2DefaultColWidth());
        ini.UpdateFile();
    } catch (const TextFileError& e) {
        tellWidthFailure(e);
    }
}
