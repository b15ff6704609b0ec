#pragma once
// What every export of the data frame shares: the record walk (progress in the status line at
// a bounded rate, Esc polled before each record, the visible fields in order), the grids held
// still meanwhile, and the closing report.
#include "controls/qvstatusline.h"
#include "controls/rdata_export.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbdataset.h"

#include <QElapsedTimer>
#include <QList>

namespace rdata_export_detail {

// The status line repaints at once; a repaint per record would cost more than the record.
inline constexpr qint64 kProgressIntervalMs = 100;

class LoopProgress {
public:
    explicit LoopProgress(int total) : m_status(StatusLine()), m_total(total)
    {
        if (m_status)
            m_status->SetLoopMessage(0, 0);
    }

    void step(int done)
    {
        if (!m_status || (m_clock.isValid() && m_clock.elapsed() < kProgressIntervalMs))
            return;
        m_status->SetLoopMessage(done, m_total);
        m_clock.start();
    }

private:
    IStatusLine* m_status;
    int m_total;
    QElapsedTimer m_clock;
};

} // namespace rdata_export_detail

// The records of a result in order, each stopped by Esc before it starts.
template <class Body>
TExportCount forEachRecord(const DataSet& ds, Body body)
{
    TExportCount count;
    count.total = ds.loadedCount();
    rdata_export_detail::LoopProgress progress(count.total);
    for (int row = 0; row < count.total; ++row) {
        if (EscPressed()) {
            count.cancelled = true;
            break;
        }
        count.done = row + 1;
        progress.step(count.done);
        body(row);
    }
    return count;
}

inline QList<int> visibleFields(const DataSet& ds)
{
    QList<int> out;
    for (int i = 0; i < ds.fieldCount(); ++i)
        if (ds.field(i).visible())
            out << i;
    return out;
}

// Keeps the grids from following the walk over the records; one refresh at the end.
class ControlsOff {
public:
    explicit ControlsOff(DataSet& ds) : m_ds(ds) { m_ds.disableControls(); }
    ~ControlsOff() { m_ds.enableControls(); }
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    DataSet& m_ds;
};

inline void restoreStatusLine()
{
    if (IStatusLine* status = StatusLine())
        status->SetDefMessage();
}

// Success, or what was kept when Esc stopped the export.
inline void reportDone(const TExportCount& count, const QString& success)
{
    if (count.cancelled)
        MsgBox(ExportInterruptedText(count.done, count.total), MB_ICONWARNING);
    else
        MsgBox(success, MB_ICONINFORMATION);
}
