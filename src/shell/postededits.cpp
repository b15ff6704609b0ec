#include "shell/postededits.h"

#include "controls/rdata.h"
#include "core/widgets/qvsub_error.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "shell/dsqlserver.h"

#include <QPointer>

#include <algorithm>
#include <bit>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// How the server's row is read again to judge a write: made when it was written, since the
// frame may show another statement's result by the time its transaction ends.
struct Probes {
    Query::RowProbe written;   // by the row the write stored; none where it could not read it
    std::vector<QString> writtenText;
    std::vector<char> writtenNull;
    Query::RowProbe seen;      // by the row as the user saw it; none for a new record
};

// Without a key an equal row may answer for the user's: a key-less write is judged by how many
// rows hold the values it wrote or took away, counted just after it in its own transaction.
// The server's count now says how many of the connection's writes to those values it holds.
struct Counted {
    Query::RowProbe values;   // the rows holding the values, counted
    qint64 after = -1;        // how many just after the write; -1: the server did not say
    int delta = 0;            // +1: the write made a row hold them; -1: it took one away
    quint64 order = 0;        // the write's place among the connection's writes
};

struct Kept {
    PostedEdit edit;
    // The frame's statement when it was written: a frame showing another statement's result
    // since (a SQL window run again) holds none of the rows the edit was typed over.
    QString sql;
    quint64 serial = 0;   // Connection::transactionsEnded when it was written
    QStringList columns;  // the result's fields then, to name the values typed
    Probes probes;
    // A record deleted: edit.typed holds its values as seen, and probes.seen finds its row.
    // Taken back, it is back on the server and named; committed, its row is gone.
    bool deleted = false;
    // A table without a key: judged by `counted`, the counts of each write of the record.
    bool keyless = false;
    std::vector<Counted> counted = {};
    // A new record deleted again: nothing of it is left to judge or type again; it stays
    // only for what its writes did to the counts of equal rows.
    bool gone = false;
};

struct OnConnection {
    std::vector<Kept> open;    // written in the transaction open now
    std::vector<Kept> ended;   // their transaction ended in a way not known: to be judged
};

std::map<const Connection*, OnConnection>& tracked()
{
    static std::map<const Connection*, OnConnection> connections;
    return connections;
}

// The record each frame is writing now, kept before its write; taken once the write is done.
std::map<const TfraData*, PostedEdit>& beingWritten()
{
    static std::map<const TfraData*, PostedEdit> records;
    return records;
}

// The same for the record each frame is deleting now.
std::map<const TfraData*, Kept>& beingDeleted()
{
    static std::map<const TfraData*, Kept> records;
    return records;
}

bool GridHoldsAnEdit(const TfraData& frame)
{
    const DataSet::State state = frame.qryData.state();
    return frame.qryData.isOpen() && (state == DataSet::State::Edit || state == DataSet::State::Insert);
}

// What the earlier write left in column c of its row: the row it read back, or without one
// the values seen with those typed; false where that is not known (a new record not read back).
bool LeftInRow(const Kept& k, size_t c, QString& text, bool& null)
{
    const Probes& p = k.probes;
    const DataSet::Typed& v = k.edit.typed.values;
    if (c < p.writtenText.size() && c < p.writtenNull.size()) {
        text = p.writtenText[c];
        null = p.writtenNull[c] != 0;
        return true;
    }
    if (v.inserting || c >= v.seenText.size() || c >= v.seenNull.size())
        return false;
    const bool typed = c < v.assigned.size() && v.assigned[c];
    text = typed ? v.text[c] : v.seenText[c];
    null = typed ? bool(v.null[c]) : bool(v.seenNull[c]);
    return true;
}

// A later write (an edit or a delete) of the record an earlier write of one result in one
// transaction left: the later saw the row as the earlier left it. Compared over the key, or
// without one over every column.
bool SameRecord(const Kept& a, const Kept& b)
{
    const TfraData::TypedRecord& x = a.edit.typed;
    const TfraData::TypedRecord& y = b.edit.typed;
    if (a.edit.frame != b.edit.frame || a.sql != b.sql || y.values.inserting || a.deleted || a.gone)
        return false;
    if (y.values.seenText.size() != y.values.seenNull.size() || (!x.values.inserting && x.keyFields != y.keyFields))
        return false;
    std::vector<int> fields = y.keyFields;
    if (fields.empty())
        for (int c = 0; c < int(y.values.seenText.size()); ++c)
            fields.push_back(c);
    for (const int c : fields) {
        const size_t i = size_t(c);
        QString left;
        bool leftNull = false;
        if (i >= y.values.seenText.size() || !LeftInRow(a, i, left, leftNull))
            return false;
        if (leftNull != bool(y.values.seenNull[i]) || (!leftNull && left != y.values.seenText[i]))
            return false;
    }
    return true;
}

// The later write `from` joins the earlier write `into` of the same record: one kept write,
// judged by what the record holds last against what the user saw before its first write.
void JoinRecord(Kept& into, Kept&& from)
{
    std::ranges::move(from.counted, std::back_inserter(into.counted));
    if (from.deleted) {
        if (into.edit.typed.values.inserting) {
            // Added and deleted again: the server holds nothing of it, whichever way it ends.
            into.gone = true;
            return;
        }
        // Edited, then deleted: one delete of the row as the user first saw it.
        DataSet::Typed& values = into.edit.typed.values;
        values.text.assign(values.seenText.size(), QString());
        values.null.assign(values.seenText.size(), 0);
        values.assigned.assign(values.seenText.size(), 0);
        into.edit.name = from.edit.name;
        into.deleted = true;
        into.probes.written = {};
        into.probes.writtenText.clear();
        into.probes.writtenNull.clear();
        return;
    }
    // Typed again, the record holds every value typed into it, a new record as a new one.
    DataSet::Typed& values = into.edit.typed.values;
    const DataSet::Typed& later = from.edit.typed.values;
    if (later.assigned.size() == values.assigned.size() && later.text.size() == values.text.size()
        && later.null.size() == values.null.size()) {
        for (size_t c = 0; c < later.assigned.size(); ++c) {
            if (!later.assigned[c])
                continue;
            values.text[c] = later.text[c];
            values.null[c] = later.null[c];
            values.assigned[c] = 1;
        }
    }
    // The row now holds what the later write stored.
    into.probes.written = std::move(from.probes.written);
    into.probes.writtenText = std::move(from.probes.writtenText);
    into.probes.writtenNull = std::move(from.probes.writtenNull);
}

void KeepIn(OnConnection& on, Kept kept)
{
    // Edits of a transaction that ended since (committed, or rolled back by the user) are not
    // the server's to take back any more.
    std::erase_if(on.open, [&](const Kept& k) { return k.serial != kept.serial; });
    for (auto k = on.open.rbegin(); k != on.open.rend(); ++k) {
        if (!SameRecord(*k, kept))
            continue;
        JoinRecord(*k, std::move(kept));
        // A record gone whose table has a key leaves nothing to count either.
        if (k->gone && !k->keyless)
            on.open.erase(std::next(k).base());
        return;
    }
    on.open.push_back(std::move(kept));
}

// The order of the connection's writes, for the counts of equal rows.
quint64 NextWrite()
{
    static quint64 next = 0;
    return ++next;
}

// After a key-less write: how many rows hold the values it wrote (+1) or took away (-1), read
// in the write's own transaction. A count the server does not give is kept as unknown: the
// write is then named at the end, never guessed.
void Count(Connection& connection, Kept& kept, const Query::RowProbe& values, int delta, quint64 order)
{
    if (values.countSql.isEmpty())
        return;
    Counted counted{values, -1, delta, order};
    try {
        counted.after = values.count(connection);
    } catch (const std::exception&) {
        // Unknown: the end names the write instead of judging it by this count.
    }
    kept.counted.push_back(std::move(counted));
}

void WatchPost(TfraData& frame, bool posted)
{
    const Connection* connection = frame.qryData.connection();
    const auto on = connection ? tracked().find(connection) : tracked().end();
    if (!posted) {
        beingWritten().erase(&frame);
        // Only a transaction open before the write may hold it: one that commits by itself
        // costs nothing to watch.
        if (on == tracked().end() || !PostedEdits::HeldOpen(*connection))
            return;
        try {
            if (std::optional<PostedEdit> edit = KeepPostedEdit(frame))
                beingWritten().emplace(&frame, std::move(*edit));
        } catch (const std::exception&) {
            // A text the field does not take: the write refuses it and tells why.
        }
        return;
    }
    auto written = beingWritten().extract(&frame);
    if (written.empty() || on == tracked().end() || !PostedEdits::HeldOpen(*connection))
        return;
    Kept kept{std::move(written.mapped()), frame.SQL(), connection->transactionsEnded(), ColumnTitles(frame), {}};
    try {
        Query& data = frame.qryData;
        // A record that could not read its row back holds the values typed, not the server's.
        if (data.recordRefusal().isEmpty()) {
            kept.probes.written = data.probeCurrent();
            kept.probes.writtenText = data.currentTexts();
            kept.probes.writtenNull = data.currentNulls();
        }
        const DataSet::Typed& typed = kept.edit.typed.values;
        if (!typed.inserting)
            kept.probes.seen = data.probeValues(typed.seenText, typed.seenNull);
    } catch (const std::exception&) {
        // A row that cannot be read again is named, never typed again, when its end comes.
    }
    kept.keyless = kept.edit.typed.keyFields.empty();
    if (kept.edit.typed.values.inserting) {
        try {
            kept.keyless = frame.qryData.keyFields().empty();
        } catch (const std::exception&) {
            // Found by its values then, as a record of a result without a key.
        }
    }
    if (kept.keyless) {
        const Probes& p = kept.probes;
        const quint64 order = NextWrite();
        // An edit that leaves the compared values as they were moves no row between counts.
        if (p.seen.countSql != p.written.countSql || p.seen.values != p.written.values) {
            Count(*frame.qryData.connection(), kept, p.written, +1, order);
            Count(*frame.qryData.connection(), kept, p.seen, -1, order);
        }
    }
    KeepIn(on->second, std::move(kept));
}

// A delete is kept as a write is: only one made inside a transaction left open, which the
// server may still take back. Its row is found later by the values the user saw, read while
// the record is still there.
void WatchDelete(TfraData& frame, bool deleted)
{
    const Connection* connection = frame.qryData.connection();
    const auto on = connection ? tracked().find(connection) : tracked().end();
    if (!deleted) {
        beingDeleted().erase(&frame);
        if (on == tracked().end() || !PostedEdits::HeldOpen(*connection))
            return;
        Kept kept{PostedEdit{&frame, RecordDeleteName(frame), frame.KeepShown(), ColumnTitles(frame)}, frame.SQL(),
                  0, ColumnTitles(frame), {}};
        kept.deleted = true;
        try {
            const DataSet::Typed& seen = kept.edit.typed.values;
            kept.probes.seen = frame.qryData.probeValues(seen.seenText, seen.seenNull);
        } catch (const std::exception&) {
            // A row that cannot be read again is named, never judged on a guess.
        }
        beingDeleted().emplace(&frame, std::move(kept));
        return;
    }
    auto done = beingDeleted().extract(&frame);
    if (done.empty() || on == tracked().end() || !PostedEdits::HeldOpen(*connection))
        return;
    Kept kept = std::move(done.mapped());
    kept.serial = connection->transactionsEnded();
    kept.keyless = kept.edit.typed.keyFields.empty();
    if (kept.keyless)
        Count(*frame.qryData.connection(), kept, kept.probes.seen, -1, NextWrite());
    KeepIn(on->second, std::move(kept));
}

// A kept edit that is not typed again, named with why and what was typed, so that the user
// can type it anew.
QString LostLine(const Kept& kept, const QString& why)
{
    return kept.edit.name + u"\n　"_s + why + TfraData::SeenAndTypedText(kept.edit.typed.values, kept.columns);
}

// A delete the server's end took back: the row is the server's again, shown by the re-read
// of its grid, and named so that the user deletes it again if it is still to go.
QString TakenBackDeleteLine(const Kept& kept)
{
    return LostLine(kept, u"削除は取り消され、行はサーバーに残っています。削除する場合は、もう一度削除してください。"_s);
}

// A grid holding an edit being typed cannot take a kept edit again: its rows are read anew
// under that edit, so that none shows what the server no longer holds. Where the rows cannot
// be read, or the edit being typed finds no row of its own after, `lost` says so.
void ReadAgainUnderTypedEdit(TfraData& frame, QStringList& lost)
{
    // A result that cannot be read again (a batch's) would only lose the mark of a refusal.
    if (!frame.RereadsOnServer())
        return;
    const QPointer<TfraData> guard(&frame);
    const QString typing = EditBeingTypedName(frame);
    try {
        frame.ReadAgainKeepingEdit();
    } catch (const std::exception& e) {
        if (guard && GridHoldsAnEdit(*guard))
            lost << typing + u"\n　結果を読み直せませんでした。入力中の変更は入力したまま残っています。\n　"_s + ErrorText(e);
        else
            lost << typing + u"\n　"_s + ErrorText(e);
    }
}

// A delete the server's end took back is named, and its row comes back by the re-read of its
// grid (once in a pass, `read`); an edit being typed there stays typed.
void NameTakenBackDelete(const Kept& kept, std::set<const TfraData*>& read, QStringList& lost)
{
    lost << TakenBackDeleteLine(kept);
    TfraData* frame = kept.edit.frame;
    if (!frame || !frame->qryData.isOpen() || frame->SQL() != kept.sql || !read.insert(frame).second)
        return;
    if (GridHoldsAnEdit(*frame)) {
        ReadAgainUnderTypedEdit(*frame, lost);
        return;
    }
    try {
        frame->ReadAgainAfterAnEnd();
    } catch (const std::exception& e) {
        lost << kept.edit.name + u"\n　"_s + TfraData::ReadAgainFailedText({ErrorText(e)});
    }
}

// "a = x, b = NULL" of the fields a probe reads, from row r of rows.
QString HeldText(const Kept& kept, const Query::RowProbe& probe, const RowStore& rows, int r)
{
    QStringList values;
    for (size_t c = 0; c < probe.of.size(); ++c) {
        const int k = probe.of[c];
        if (k < 0 || k >= rows.columns())
            continue;
        const QString column = qsizetype(c) < kept.columns.size() ? kept.columns[qsizetype(c)] : QString::number(c + 1);
        values << column + u" = "_s + (rows.isNull(r, k) ? u"NULL"_s : rows.text(r, k).toString());
    }
    return values.join(u", "_s);
}

enum class Verdict { Written, Seen, Other };

// What the server holds of the kept write's row, read in statements of their own; `why` says
// what it holds where it is neither what was written nor what the user saw. Throws where the
// row cannot be read.
Verdict Judge(Connection& connection, const Kept& kept, QString& why)
{
    const Probes& p = kept.probes;
    const DataSet::Typed& typed = kept.edit.typed.values;
    if (kept.deleted && !p.seen.sql.isEmpty()) {
        // No row holding what the user saw: the delete stands. The row as seen: taken back.
        const RowStore rows = p.seen.read(connection);
        for (int r = 0; r < rows.rowCount(); ++r)
            if (p.seen.holds(rows, r, typed.seenText, typed.seenNull))
                return Verdict::Seen;
        if (rows.rowCount() == 0)
            return Verdict::Written;
        why = u"サーバーの行は、削除した行と違います。\n　サーバーの行の値: "_s + HeldText(kept, p.seen, rows, 0);
        return Verdict::Other;
    }
    if (!kept.deleted && (!p.written.sql.isEmpty() || !p.seen.sql.isEmpty())) {
        RowStore byWritten;
        if (!p.written.sql.isEmpty()) {
            byWritten = p.written.read(connection);
            for (int r = 0; r < byWritten.rowCount(); ++r)
                if (p.written.holds(byWritten, r, p.writtenText, p.writtenNull))
                    return Verdict::Written;
        }
        if (typed.inserting) {
            // A new record the server does not hold went with the end.
            if (!p.written.sql.isEmpty() && byWritten.rowCount() == 0)
                return Verdict::Seen;
            if (byWritten.rowCount() == 1)
                why = u"サーバーの行は書き込んだ値と違います。\n　サーバーの行の値: "_s + HeldText(kept, p.written, byWritten, 0);
            else
                why = u"書き込んだ行をサーバーで確かめられませんでした。"_s;
            return Verdict::Other;
        }
        const bool same = p.seen.sql == p.written.sql && p.seen.values == p.written.values;
        const RowStore bySeen = same || p.seen.sql.isEmpty() ? RowStore() : p.seen.read(connection);
        const RowStore& seenRows = same ? byWritten : bySeen;
        for (int r = 0; r < seenRows.rowCount(); ++r)
            if (p.seen.holds(seenRows, r, typed.seenText, typed.seenNull))
                return Verdict::Seen;
        why = u"サーバーの行は、書き込んだ値とも変更前の値とも違います。"_s;
        if (seenRows.rowCount() == 1)
            why += u"\n　サーバーの行の値: "_s + HeldText(kept, p.seen, seenRows, 0);
        else if (byWritten.rowCount() == 1)
            why += u"\n　サーバーの行の値: "_s + HeldText(kept, p.written, byWritten, 0);
        else
            why += u"\n　サーバーにその行がありません。"_s;
        return Verdict::Other;
    }
    why = u"書き込んだ行をサーバーで読み直す方法がないため、確かめられませんでした。"_s;
    return Verdict::Other;
}

// The key-less writes of one judging, each by the server's counts of the rows holding the
// values it wrote or took away. The writes to the same values, in the order made, moved the
// count from what it was before the first to what was counted after each; the count now says
// how many of them the server holds (rolled back to a savepoint: those before it; ended: all
// or none). A write whose count fits only its being held is written; only its being taken
// back, seen; anything else (another session's rows could make the count say either, or it
// fits neither) is not confirmed. Counts are read once per values, as first asked for.
class Counts {
public:
    Counts(Connection& connection, const std::vector<Kept>& kept) : m_connection(connection)
    {
        for (size_t i = 0; i < kept.size(); ++i)
            for (const Counted& c : kept[i].counted) {
                auto group = std::ranges::find_if(m_groups, [&](const Group& g) {
                    return g.values->countSql == c.values.countSql && g.values->values == c.values.values;
                });
                if (group == m_groups.end())
                    group = m_groups.insert(m_groups.end(), Group{&c.values, {}, std::nullopt, {}});
                group->writes.emplace_back(&c, i);
            }
        for (Group& g : m_groups)
            std::ranges::stable_sort(g.writes, {}, [](const auto& w) { return w.first->order; });
    }

    // Throws where a count cannot be read: the row read failed.
    Verdict judge(size_t i, QString& why)
    {
        enum : unsigned { Held = 1, Gone = 2, Partly = 4 };
        unsigned possible = Held | Gone;
        bool any = false;
        QString told;
        for (Group& g : m_groups) {
            std::vector<size_t> at;   // 1-based places of write i among the group's writes
            int moved = 0;
            for (size_t w = 0; w < g.writes.size(); ++w)
                if (g.writes[w].second == i) {
                    at.push_back(w + 1);
                    moved += g.writes[w].first->delta;
                }
            if (at.empty())
                continue;
            any = true;
            const qint64 now = countNow(g);
            // The count after the first k writes: before the first, what it was before it.
            const auto after = [&](size_t k) -> std::optional<qint64> {
                const Counted& first = *g.writes.front().first;
                if (k == 0)
                    return first.after < 0 ? std::nullopt : std::optional<qint64>(first.after - first.delta);
                const qint64 n = g.writes[k - 1].first->after;
                return n < 0 ? std::nullopt : std::optional<qint64>(n);
            };
            unsigned here = 0;
            for (size_t k = 0; k <= g.writes.size(); ++k) {
                const std::optional<qint64> expected = after(k);
                if (expected && *expected != now)
                    continue;
                here |= at.back() <= k ? Held : at.front() > k ? Gone : Partly;
            }
            possible &= here;
            if (told.isEmpty() && std::popcount(possible) != 1) {
                const std::optional<qint64> held = after(at.back());
                const std::optional<qint64> gone = after(at.front() - 1);
                told = u"\n　%1の行の数: サーバーに %2 行 (書き込みが残っていれば %3 行、取り消されていれば %4 行)"_s.arg(
                    moved < 0 ? u"変更前の値"_s : u"書き込んだ値"_s, QString::number(now),
                    held ? QString::number(*held) : u"不明"_s, gone ? QString::number(*gone) : u"不明"_s);
            }
        }
        if (!any) {
            why = u"主キーのないテーブルで、書き込んだ行をサーバーで数える方法がないため、確かめられませんでした。"_s;
            return Verdict::Other;
        }
        if (possible == Held)
            return Verdict::Written;
        if (possible == Gone)
            return Verdict::Seen;
        why = (possible == 0 ? u"主キーのないテーブルで、同じ値の行の数が、書き込みが残っている場合とも取り消された場合とも合いません。"_s
                             : u"主キーのないテーブルで、同じ値の行の数からは、書き込みが残っているか取り消されたか決められません"
                               u" (ほかのセッションの行が数に入ることがあります)。"_s)
            + told;
        return Verdict::Other;
    }

private:
    struct Group {
        const Query::RowProbe* values;
        std::vector<std::pair<const Counted*, size_t>> writes;   // each count with its write's index
        std::optional<qint64> now;
        QString failed;
    };

    qint64 countNow(Group& g)
    {
        if (!g.failed.isEmpty())
            throw DbError::client(g.failed);
        if (!g.now) {
            try {
                g.now = g.values->count(m_connection);
            } catch (const std::exception& e) {
                g.failed = ErrorText(e);
                throw;
            }
        }
        return *g.now;
    }

    Connection& m_connection;
    std::vector<Group> m_groups;
};

// The edit the server took back is typed again in its grid, or named where it cannot be; a
// delete taken back is named and its grid shows the row again. `read`: the grids read in this
// pass, each showing the server's rows once.
void TypeAgainInGrid(Kept& k, PostedEdits::Judged& judged, std::set<const TfraData*>& read)
{
    if (k.deleted) {
        NameTakenBackDelete(k, read, judged.lost);
        return;
    }
    TfraData* frame = k.edit.frame;
    if (frame && (!frame->qryData.isOpen() || frame->SQL() != k.sql)) {
        judged.lost << LostLine(k, u"その結果は、別の SQL の結果に置き換わっています。"_s);
        return;
    }
    // A grid holds one edit at a time: moving to the record would post the one there. Its rows
    // are read under that edit, so that none shows the write the server took back.
    if (frame && GridHoldsAnEdit(*frame)) {
        judged.lost << LostLine(k, u"その結果では別の変更を入力中のため、入力し直せませんでした。"_s);
        if (read.insert(frame).second)
            ReadAgainUnderTypedEdit(*frame, judged.lost);
        return;
    }
    if (frame)
        read.insert(frame);
    std::vector<PostedEdit> one;
    one.push_back(std::move(k.edit));
    TypeAgain(one, judged.retyped, judged.lost);
}

// A write whose row could not be read (a lock wait stopped at Esc, a permission, a table
// gone): the server may hold it or not, and the user hears that, with the server's words.
QString UnreadText(const std::exception& e)
{
    return u"サーバーの行を読めなかったため、この変更がサーバーに残っているかどうかわかりません。\n　"_s + ErrorText(e);
}

// Judges each write of `kept` and settles it; a write the server holds is given back to
// `held` where the transaction is still open (nullptr: it ended, and the write committed),
// as is one whose row could not be read, named all the same.
// Every row is read before any edit is typed again: typing again reads grids, whose events
// may let the connection go.
void Settle(Connection& connection, std::vector<Kept>& kept, PostedEdits::Judged& judged, std::vector<Kept>* held)
{
    std::vector<std::pair<Verdict, QString>> verdicts;
    Counts counts(connection, kept);
    // The writes whose row could not be read: what the server did with them is not known.
    std::vector<char> unread(kept.size(), 0);
    for (size_t i = 0; i < kept.size(); ++i) {
        const Kept& k = kept[i];
        QString why;
        try {
            const Verdict verdict = k.gone ? Verdict::Written : k.keyless ? counts.judge(i, why) : Judge(connection, k, why);
            verdicts.emplace_back(verdict, why);
        } catch (const std::exception& e) {
            unread[i] = 1;
            verdicts.emplace_back(Verdict::Other, UnreadText(e));
        }
    }
    std::set<const TfraData*> read;
    for (size_t i = 0; i < kept.size(); ++i) {
        Kept& k = kept[i];
        switch (verdicts[i].first) {
        case Verdict::Written:
            if (held)
                held->push_back(std::move(k));
            else if (!k.gone)
                judged.committed << k.edit.name;
            break;
        case Verdict::Seen:
            TypeAgainInGrid(k, judged, read);
            break;
        case Verdict::Other:
            judged.unsure << LostLine(k, verdicts[i].second);
            // Named, and in a transaction still open kept all the same: its end judges it
            // again, when the row may be read.
            if (held && unread[i])
                held->push_back(std::move(k));
            break;
        }
    }
}

} // namespace

namespace PostedEdits {

void Track(const Connection& connection)
{
    static const bool watching = [] {
        TfraData::SetPostWatch(WatchPost);
        TfraData::SetDeleteWatch(WatchDelete);
        return true;
    }();
    Q_UNUSED(watching);
    tracked().try_emplace(&connection);
}

void Forget(const Connection& connection)
{
    tracked().erase(&connection);
}

bool HeldOpen(const Connection& connection)
{
    return connection.inTransaction() || connection.lastServerTransaction().count > 0;
}

void Ended(const Connection& connection, quint64 serial, End how)
{
    const auto on = tracked().find(&connection);
    if (on == tracked().end())
        return;
    // Whatever is kept was written in the transaction that ended or in one that ended before
    // it (committed or rolled back by the user): none stays open.
    std::vector<Kept> open = std::exchange(on->second.open, {});
    for (Kept& k : open) {
        if (k.serial == serial && how == End::Unknown)
            on->second.ended.push_back(std::move(k));
    }
}

void TypeAgainTaken(Connection& connection, Judged& judged)
{
    const auto on = tracked().find(&connection);
    if (on == tracked().end())
        return;
    // Reading rows and typing again let events run, which may let the connection go: nothing
    // of the map is held across them.
    std::vector<Kept> ended = std::exchange(on->second.ended, {});
    Settle(connection, ended, judged, nullptr);
}

void JudgeOpen(Connection& connection, Judged& judged)
{
    const auto on = tracked().find(&connection);
    if (on == tracked().end())
        return;
    std::vector<Kept> open = std::exchange(on->second.open, {});
    std::erase_if(open, [&](const Kept& k) { return k.serial != connection.transactionsEnded(); });
    std::vector<Kept> held;
    Settle(connection, open, judged, &held);
    const auto still = tracked().find(&connection);
    if (still == tracked().end())
        return;
    // Writes made meanwhile (none, unless typing again posted one) come after those held.
    std::vector<Kept>& now = still->second.open;
    now.insert(now.begin(), std::make_move_iterator(held.begin()), std::make_move_iterator(held.end()));
}

QString TakenBackText(const Judged& judged)
{
    QString text;
    if (!judged.committed.isEmpty())
        text += u"\n\n次の変更はサーバーの行を読み直して確かめたところ、コミットされていました:\n"_s
            + judged.committed.join(u'\n');
    if (!judged.retyped.isEmpty())
        text += u"\n\n次の変更は、入力したままの状態に戻しました:\n"_s + judged.retyped.join(u'\n');
    if (!judged.lost.isEmpty())
        text += u"\n\n次の変更は入力したままの状態に戻せませんでした。この変更は失われました:\n"_s
            + judged.lost.join(u'\n');
    if (!judged.unsure.isEmpty())
        text += u"\n\n次の変更は、サーバーの行が書き込んだ値とも変更前の値とも確かめられないため、入力し直していません。"
                "サーバーの行を確かめてください:\n"_s
            + judged.unsure.join(u'\n');
    return text;
}

} // namespace PostedEdits
