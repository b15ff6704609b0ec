// An edit a road wrote and the server's end of the transaction took back is typed again, onto
// its own row or onto none.
#include "controls/rdata.h"

#include "controls/qvdbgrid.h"
#include "core/qvsub_sessiondb.h"
#include "platform/db/dberror.h"

#include <numeric>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// "a = y, b = NULL" over the fields given, each value cut where it would fill the box.
QString valuesText(const QStringList& columns, const std::vector<int>& fields, const std::vector<QString>& text,
                   const std::vector<char>& null)
{
    constexpr qsizetype kShown = 64;
    QStringList parts;
    for (int c : fields) {
        const QString& value = text[size_t(c)];
        const QString shown = null[size_t(c)] ? u"NULL"_s
                                              : value.size() > kShown ? value.left(kShown) + u'…' : value;
        parts << columns.value(c, QString::number(c + 1)) + u" = "_s + shown;
    }
    return parts.join(u", "_s);
}

} // namespace

QString TfraData::SeenAndTypedText(const DataSet::Typed& typed, const QStringList& columns)
{
    QString text;
    if (!typed.inserting && !typed.seenText.empty() && typed.seenNull.size() == typed.seenText.size()) {
        std::vector<int> all(typed.seenText.size());
        std::iota(all.begin(), all.end(), 0);
        text += u"\n　変更前の値: "_s + valuesText(columns, all, typed.seenText, typed.seenNull);
    }
    std::vector<int> assigned;
    for (size_t c = 0; c < typed.assigned.size() && c < typed.text.size() && c < typed.null.size(); ++c)
        if (typed.assigned[c])
            assigned.push_back(int(c));
    if (!assigned.empty())
        text += u"\n　入力した値: "_s + valuesText(columns, assigned, typed.text, typed.null);
    return text;
}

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
    try {
        typeAgainOntoItsRow(typed);
    } catch (const DbError& e) {
        // Whatever stopped it, the user reads what the record held and what was typed, to type
        // it anew.
        QStringList columns;
        for (int c = 0; c < qryData.fieldCount(); ++c)
            columns << qryData.field(c).displayLabel();
        throw DbError::client(e.message() + SeenAndTypedText(typed.values, columns));
    }
}

void TfraData::typeAgainOntoItsRow(const TypedRecord& typed)
{
    const int column = visibleDataGrid()->SelectedIndex();
    // The rows shown hold the write the server took back.
    ReadAgainAfterAnEnd();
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
        // A re-read stopped at Esc holds only the rows before the stop: the row is looked for
        // on the server, and shown after them.
        if (found == 0 && qryData.fetchCancelled()) {
            found = qryData.addRowReadPastFetched(values.seenText, values.seenNull, !typed.keyFields.empty());
            if (found < 0)
                throw DbError::client(u"その行は、読み込みを中断したところより先にあり、この結果には表示できません。"_s);
            row = qryData.loadedCount() - 1;
        }
        if (found != 1)
            throw DbError::client(found == 0
                                      ? u"サーバーにその行がありません (ほかのセッションが変更または削除した可能性があります)。"_s
                                      : u"同じ値の行が複数あり、どの行の変更か決められません。"_s);
        qryData.setRecNo(row + 1);
    }
    qryData.typeAgain(typed.values);
    if (column >= 0)
        visibleDataGrid()->SetSelectedIndex(column);
}

TfraData::TypedRecord TfraData::KeepShown()
{
    TypedRecord kept;
    const int row = qryData.currentRow();
    if (!qryData.isOpen() || row < 0)
        return kept;
    for (int c = 0; c < qryData.fieldCount(); ++c) {
        kept.values.seenNull.push_back(qryData.cellIsNull(row, c) ? 1 : 0);
        kept.values.seenText.push_back(qryData.cellText(row, c).toString());
    }
    const size_t n = kept.values.seenText.size();
    kept.values.text.assign(n, QString());
    kept.values.null.assign(n, 0);
    kept.values.assigned.assign(n, 0);
    try {
        kept.keyFields = qryData.keyFields();
    } catch (const DbError&) {
        // Found again by all of its values, as in a result without a key.
    }
    return kept;
}

void TfraData::ReadAgainAfterAnEnd()
{
    // What ended the transaction was done elsewhere, in a session another window may have
    // moved since: it goes back there. Going back to a database the session stood in a moment
    // ago fails only where that database went meanwhile, which the other window's next run
    // tells.
    std::optional<SessionDatabaseKeeper> back;
    if (qryData.sessionMoved() && qryData.connection())
        back.emplace(*qryData.connection());
    MarkForReadAgain();
    ReadAgain();
}

void TfraData::ReadAgainKeepingEdit()
{
    const TypedRecord typed = KeepTyped();
    // What was typed is held above: the grid shows the server's rows, then the edit again.
    qryData.cancel();
    TypeAgain(typed);
}
