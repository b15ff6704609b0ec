// An edit a close wrote and the server's end of the transaction took back is typed again.
#include "controls/rdata.h"

#include "controls/qvdbgrid.h"
#include "platform/db/dberror.h"

using namespace Qt::StringLiterals;

TfraData::TypedRecord TfraData::KeepTyped()
{
    TypedRecord kept;
    kept.values = qryData.typed();
    if (kept.values.inserting)
        return kept;
    kept.record = qryData.currentRow();
    try {
        kept.keyFields = qryData.keyFields();
    } catch (const DbError&) {
        // The key could not be asked for: the record is found again by its position, as in a
        // result without one.
    }
    if (!kept.keyFields.empty() && kept.record >= 0)
        kept.key = rowKey(kept.record, kept.keyFields);
    return kept;
}

void TfraData::TypeAgain(const TypedRecord& typed)
{
    const int column = visibleDataGrid()->SelectedIndex();
    // The rows shown hold the write the server took back: they are read whether or not the
    // end marked them already.
    MarkForReadAgain();
    ReadAgain();
    if (!typed.values.inserting) {
        int row = -1;
        if (!typed.keyFields.empty()) {
            for (int r = 0; r < qryData.loadedCount() && row < 0; ++r)
                if (rowKey(r, typed.keyFields) == typed.key)
                    row = r;
        } else if (typed.record < qryData.loadedCount()) {
            row = typed.record;
        }
        if (row < 0)
            throw DbError::client(u"サーバーにその行がありません。"_s);
        qryData.setRecNo(row + 1);
    }
    qryData.typeAgain(typed.values);
    if (column >= 0)
        visibleDataGrid()->SetSelectedIndex(column);
}
