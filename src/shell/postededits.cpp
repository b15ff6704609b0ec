#include "shell/postededits.h"

#include "controls/rdata.h"
#include "core/widgets/qvsub_error.h"
#include "platform/db/dbconnection.h"
#include "shell/dsqlserver.h"

#include <QPointer>

#include <map>
#include <set>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

struct Kept {
    PostedEdit edit;
    // The frame's statement when it was written: a frame showing another statement's result
    // since (a SQL window run again) holds none of the rows the edit was typed over.
    QString sql;
    quint64 serial = 0;   // Connection::transactionsEnded when it was written
    QStringList columns;  // the result's fields then, to name the values typed
    // A record deleted: edit.typed holds its values as seen. Taken back, it is back on the
    // server and named; committed, its row is gone.
    bool deleted = false;
};

struct OnConnection {
    std::vector<Kept> open;        // written in the transaction open now
    std::vector<Kept> takenBack;   // the server ended theirs; not yet typed again or named
    QStringList unsure;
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
std::map<const TfraData*, PostedEdit>& beingDeleted()
{
    static std::map<const TfraData*, PostedEdit> records;
    return records;
}

bool GridHoldsAnEdit(const TfraData& frame)
{
    const DataSet::State state = frame.qryData.state();
    return frame.qryData.isOpen() && (state == DataSet::State::Edit || state == DataSet::State::Insert);
}

// Two writes of one record of one result in one transaction: typed again, they are one edit.
bool SameRecord(const Kept& a, const Kept& b)
{
    const TfraData::TypedRecord& x = a.edit.typed;
    const TfraData::TypedRecord& y = b.edit.typed;
    if (a.edit.frame != b.edit.frame || a.sql != b.sql || x.values.inserting || y.values.inserting || a.deleted
        || b.deleted)
        return false;
    if (x.keyFields != y.keyFields || x.values.seenText.size() != y.values.seenText.size())
        return false;
    // The later write saw the row as the earlier one left it: the earlier one's seen values
    // with what it typed. Compared over the key, or without one over every column.
    std::vector<int> fields = x.keyFields;
    if (fields.empty())
        for (int c = 0; c < int(x.values.seenText.size()); ++c)
            fields.push_back(c);
    for (const int c : fields) {
        const size_t i = size_t(c);
        const bool typed = i < x.values.assigned.size() && x.values.assigned[i];
        const bool leftNull = typed ? bool(x.values.null[i]) : bool(x.values.seenNull[i]);
        const QString& left = typed ? x.values.text[i] : x.values.seenText[i];
        if (leftNull != bool(y.values.seenNull[i]) || (!leftNull && left != y.values.seenText[i]))
            return false;
    }
    return true;
}

void KeepIn(OnConnection& on, Kept kept)
{
    // Edits of a transaction that ended since (committed, or rolled back by the user) are not
    // the server's to take back any more.
    std::erase_if(on.open, [&](const Kept& k) { return k.serial != kept.serial; });
    for (Kept& k : on.open) {
        if (!SameRecord(k, kept))
            continue;
        // The later write holds the earlier one's values in its row: typed again, the record
        // holds both, against the row as the user first saw it.
        DataSet::Typed& into = k.edit.typed.values;
        const DataSet::Typed& from = kept.edit.typed.values;
        if (from.assigned.size() != into.assigned.size())
            break;
        for (size_t c = 0; c < from.assigned.size(); ++c) {
            if (!from.assigned[c])
                continue;
            into.text[c] = from.text[c];
            into.null[c] = from.null[c];
            into.assigned[c] = 1;
        }
        return;
    }
    on.open.push_back(std::move(kept));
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
    KeepIn(on->second, Kept{std::move(written.mapped()), frame.SQL(), connection->transactionsEnded(), ColumnTitles(frame)});
}

// A delete is kept as a write is: only one made inside a transaction left open, which the
// server may still take back.
void WatchDelete(TfraData& frame, bool deleted)
{
    const Connection* connection = frame.qryData.connection();
    const auto on = connection ? tracked().find(connection) : tracked().end();
    if (!deleted) {
        beingDeleted().erase(&frame);
        if (on == tracked().end() || !PostedEdits::HeldOpen(*connection))
            return;
        beingDeleted().emplace(&frame, PostedEdit{&frame, RecordDeleteName(frame), frame.KeepShown(), ColumnTitles(frame)});
        return;
    }
    auto done = beingDeleted().extract(&frame);
    if (done.empty() || on == tracked().end() || !PostedEdits::HeldOpen(*connection))
        return;
    Kept kept{std::move(done.mapped()), frame.SQL(), connection->transactionsEnded(), ColumnTitles(frame)};
    kept.deleted = true;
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
        frame->MarkForReadAgain();
        frame->ReadAgain();
    } catch (const std::exception& e) {
        lost << kept.edit.name + u"\n　"_s + TfraData::ReadAgainFailedText({ErrorText(e)});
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
        if (k.serial != serial || how == End::Committed)
            continue;
        if (how == End::TakenBack)
            on->second.takenBack.push_back(std::move(k));
        else if (!on->second.unsure.contains(k.edit.name))
            on->second.unsure << k.edit.name;
    }
}

void TypeAgainTaken(const Connection& connection, QStringList& retyped, QStringList& lost)
{
    const auto on = tracked().find(&connection);
    if (on == tracked().end())
        return;
    // Typing again reads the grids, whose events may let the connection go: nothing of the
    // map is held across it.
    std::vector<Kept> taken = std::exchange(on->second.takenBack, {});
    // The grids read in this pass: each shows the server's rows once.
    std::set<const TfraData*> read;
    for (Kept& k : taken) {
        TfraData* frame = k.edit.frame;
        if (k.deleted) {
            NameTakenBackDelete(k, read, lost);
            continue;
        }
        if (frame && (!frame->qryData.isOpen() || frame->SQL() != k.sql)) {
            lost << LostLine(k, u"その結果は、別の SQL の結果に置き換わっています。"_s);
            continue;
        }
        // A grid holds one edit at a time: moving to the record would post the one there.
        if (frame && GridHoldsAnEdit(*frame)) {
            lost << LostLine(k, u"その結果では別の変更を入力中のため、入力し直せませんでした。"_s);
            if (read.insert(frame).second)
                ReadAgainUnderTypedEdit(*frame, lost);
            continue;
        }
        if (frame)
            read.insert(frame);
        std::vector<PostedEdit> one;
        one.push_back(std::move(k.edit));
        TypeAgain(one, retyped, lost);
    }
}

QStringList TakeUnsure(const Connection& connection)
{
    const auto on = tracked().find(&connection);
    return on == tracked().end() ? QStringList() : std::exchange(on->second.unsure, {});
}

QString TakenBackText(const QStringList& retyped, const QStringList& lost, const QStringList& unsure)
{
    QString text;
    if (!retyped.isEmpty())
        text += u"\n\n次の変更は、入力したままの状態に戻しました:\n"_s + retyped.join(u'\n');
    if (!lost.isEmpty())
        text += u"\n\n次の変更は入力したままの状態に戻せませんでした。この変更は失われました:\n"_s + lost.join(u'\n');
    if (!unsure.isEmpty())
        text += u"\n\n次の変更は終了したトランザクションで書き込んでいました。ロールバックされた可能性がありますが、"
                "サーバーが保持している場合に二重に書き込まないよう、入力し直してはいません。サーバーの行を確かめてください:\n"_s
            + unsure.join(u'\n');
    return text;
}

} // namespace PostedEdits
