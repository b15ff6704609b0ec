// An edit a road wrote and the server's end of the transaction took back is typed again, onto
// its own row or onto none.
#include "controls/rdata.h"

#include "controls/qvdbgrid.h"
#include "platform/db/dberror.h"

using namespace Qt::StringLiterals;

namespace {

// "a = y, b = NULL" over the fields given, each value cut where it would fill the box.
QString valuesText(const DataSet& data, const std::vector<int>& fields, const std::vector<QString>& text,
                   const std::vector<char>& null)
{
    constexpr qsizetype kShown = 64;
    QStringList parts;
    for (int c : fields) {
        const QString& value = text[size_t(c)];
        const QString shown = null[size_t(c)] ? u"NULL"_s
                                              : value.size() > kShown ? value.left(kShown) + u'…' : value;
        parts << data.field(c).displayLabel() + u" = "_s + shown;
    }
    return parts.join(u", "_s);
}

} // namespace

TfraData::TypedRecord TfraData::KeepTyped()
{
    TypedRecord kept;
    kept.values = qryData.typed();
    if (kept.values.inserting)
        return kept;
    try {
        kept.keyFields = qryData.keyFields();
    } catch (const DbError&) {
        // The key could not be asked for: the record is found again by all of its values, as
        // in a result without one.
    }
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
        const DataSet::Typed& values = typed.values;
        const int fields = qryData.fieldCount();
        if (values.seenText.size() != size_t(fields) || values.seenNull.size() != size_t(fields))
            throw DbError::client(u"入力した値の列が結果の列と合いません。"_s);
        std::vector<int> finding = typed.keyFields;
        if (finding.empty()) {
            // Without a key the row is the one holding every value the user saw: its position
            // names another row once another session added or removed one before it.
            for (int c = 0; c < fields; ++c)
                finding.push_back(c);
        }
        const auto holds = [&](int r) {
            for (int c : finding) {
                const bool null = values.seenNull[size_t(c)] != 0;
                if (qryData.cellIsNull(r, c) != null || (!null && qryData.cellText(r, c) != values.seenText[size_t(c)]))
                    return false;
            }
            return true;
        };
        int row = -1;
        int found = 0;
        for (int r = 0; r < qryData.loadedCount() && found < 2; ++r) {
            if (holds(r)) {
                row = r;
                ++found;
            }
        }
        if (found != 1) {
            std::vector<int> all;
            std::vector<int> assigned;
            for (int c = 0; c < fields; ++c) {
                all.push_back(c);
                if (values.assigned[size_t(c)])
                    assigned.push_back(c);
            }
            const QString why = found == 0
                ? u"サーバーにその行がありません (ほかのセッションが変更または削除した可能性があります)。"_s
                : u"同じ値の行が複数あり、どの行の変更か決められません。"_s;
            throw DbError::client(why + u"\n　変更前の値: "_s + valuesText(qryData, all, values.seenText, values.seenNull)
                                  + u"\n　入力した値: "_s + valuesText(qryData, assigned, values.text, values.null));
        }
        qryData.setRecNo(row + 1);
    }
    qryData.typeAgain(typed.values);
    if (column >= 0)
        visibleDataGrid()->SetSelectedIndex(column);
}
