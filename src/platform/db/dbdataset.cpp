/*
 * Keeps a result set in memory with a cursor, bookmarks, client-side sorting and one edit buffer.
 * Rows are appended to m_store; m_physOf maps a record's id to its latest stored row, and m_order
 * lists the ids in display order, so an edit repoints an id and a sort permutes m_order while
 * bookmarks stay good. Fields read the buffer during an edit or insert and the current stored row
 * otherwise. edit or insert fills the buffer, and post passes it to applyUpdate or applyInsert
 * before changing anything here. Moves and sorts first settle an open edit through
 * checkBrowseMode. Listeners hear of changes through notify, which is silent while controls are
 * disabled, or notifyAll, which is not.
 */
#include "platform/db/dbdataset.h"

#include "platform/db/dberror.h"
#include "platform/db/dbnumber.h"
#include "platform/db/dbsortorder.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {
// Marks an id in m_posOf that has no place in m_order, such as a deleted record.
constexpr quint32 kGone = std::numeric_limits<quint32>::max();
}

// ---- Field ----------------------------------------------------------------------------

QString Field::displayLabel() const
{
    if (!m_displayLabel.isEmpty())
        return m_displayLabel;
    return m_def.label.isEmpty() ? m_def.name : m_def.label;
}

// The buffer is asked before the empty test because a record being inserted into an empty set has
// no stored row. The later tests keep physicalOf from being called with no record to point at.
bool Field::isNull() const
{
    const DataSet& ds = *m_owner;
    if (ds.m_state == DataSet::State::Edit || ds.m_state == DataSet::State::Insert)
        return ds.m_buf.null[size_t(m_index)] != 0;
    if (ds.m_order.empty() || ds.m_state == DataSet::State::Inactive)
        return true;
    return ds.m_store.isNull(int(ds.physicalOf(ds.m_cur)), m_index);
}

QString Field::asString() const
{
    return showsDisplayText(m_def.type) ? displayText(m_def.type, storedText()) : storedText();
}

QString Field::editText() const
{
    const FieldType t = m_def.type;
    // The global qualifier is needed, as the member of the same name hides the free function.
    return isDateTimeType(t) || t == FieldType::Float || t == FieldType::Single ? ::editText(t, storedText())
                                                                                 : asString();
}

// NULL and empty text both come back as an empty string, so a caller that must tell them apart
// asks isNull as well.
QString Field::storedText() const
{
    const DataSet& ds = *m_owner;
    if (ds.m_state == DataSet::State::Edit || ds.m_state == DataSet::State::Insert)
        return ds.m_buf.null[size_t(m_index)] ? QString() : ds.m_buf.text[size_t(m_index)];
    if (ds.m_order.empty() || ds.m_state == DataSet::State::Inactive)
        return QString();
    return ds.m_store.text(int(ds.physicalOf(ds.m_cur)), m_index).toString();
}

QVariant Field::value() const
{
    return typedValue(m_def.type, storedText(), isNull());
}

namespace {

// A column read as text whose scale the result does not tell (a table's datetime2 cast to
// varchar, scale -1) has the scale its value's text shows: the cast writes every digit the
// column holds.
FieldDef columnOfHeld(FieldDef def, const QString& held)
{
    if (def.scale >= 0 || held.isEmpty())
        return def;
    // "2024-05-01 10:20:30.1234567 +09:00" gives scale 7, and "10:20:30" gives 0 because the
    // fraction group captures nothing. Text without a time does not match and leaves the scale at
    // -1.
    static const QRegularExpression fraction(u"\\d:\\d{2}:\\d{2}(?:\\.(\\d+))?(?: [+-]\\d{2}:\\d{2})?$"_s);
    if (const QRegularExpressionMatch m = fraction.match(held); m.hasMatch())
        def.scale = int(m.capturedLength(1));
    return def;
}

// Fields whose typed-in text is checked and whose empty text is NULL.
bool checkedInput(FieldType t)
{
    return isNumericType(t) || t == FieldType::Boolean || isDateTimeType(t);
}

} // namespace

void Field::setAsString(const QString& text)
{
    // The state and read-only checks come before parsing, so outside an edit the caller hears of
    // the state and not of a badly formed value.
    m_owner->checkEditing(*this);
    // A date or time the statement reads as text takes what a field of its own type takes.
    const FieldDef& def = m_readAsTextOf ? *m_readAsTextOf : m_def;
    const FieldType type = def.type;
    if (isBinaryType(type)) {
        // Binary values are typed as they show, in hex; other text would be read as hex
        // digits where it happens to hold some and quietly store other bytes.
        static const QRegularExpression hex(u"^(0[xX])?([0-9A-Fa-f]{2})*$"_s);
        // Digits must come in pairs: "0x1F" passes and "ABC" is refused. Empty text also passes
        // and is stored as a value, not as NULL.
        const QString in = text.trimmed();
        if (!hex.match(in).hasMatch())
            throw DbError::client(u"'%1' はフィールド '%2' の値として正しくありません。"_s.arg(text, fieldName()));
        // The buffer gets the text made from the bytes, so the prefix and letter case that were
        // typed do not matter.
        const QByteArray bytes = bytesFromText(in);
        m_owner->writeBuffer(m_index, binaryText(bytes.constData(), bytes.size()), false);
        return;
    }
    // Other types keep the text as typed, outer spaces included. Empty text stays an empty string
    // here; NULL has to be set through clear or a null setValue.
    if (!checkedInput(type)) {
        m_owner->writeBuffer(m_index, text, false);
        return;
    }
    // Empty text in a number, Boolean or date field means no value, not 0 or 1900-01-01.
    const QString in = text.trimmed();
    if (in.isEmpty()) {
        m_owner->writeBuffer(m_index, QString(), true);
        return;
    }
    if (isDateTimeType(type)) {
        // The value held now helps to read the new one: it shows the scale where the column
        // definition has none, and its offset is passed along. This must be read before
        // writeBuffer replaces it.
        const QString held = isNull() ? QString() : storedText();
        const TypedDateTime typed = typedDateTime(columnOfHeld(def, held), in, storedOffset(held));
        if (typed.stored.isEmpty())
            throw DbError::client(typed.refusal);
        m_owner->writeBuffer(m_index, typed.stored, false);
        return;
    }
    // Exact numbers never through a double, and only as the column holds them: the server
    // would round a digit past the scale away. Integers travel as integers, so text that is none
    // must be refused here: it would otherwise reach the server as 0.
    const TypedNumber typed = typedNumber(def, in);
    if (typed.stored.isEmpty()) {
        // For exact types, a number that the column cannot hold gets its own refusal text. Text
        // that is no number at all gets the general message with the field's name.
        const bool exact = type == FieldType::BCD || type == FieldType::FMTBcd || type == FieldType::Currency;
        if (exact && typed.fault != TypedNumber::Fault::NoNumber)
            throw DbError::client(typed.refusal);
        throw DbError::client(u"'%1' はフィールド '%2' の値として正しくありません。"_s.arg(text, fieldName())
                              + typed.reason);
    }
    m_owner->writeBuffer(m_index, typed.stored, false);
}

void Field::setValue(const QVariant& v)
{
    m_owner->checkEditing(*this);
    if (!v.isNull() && checkedInput(m_def.type)) {
        // The same checks as typed-in text (1.5 is no integer); a date-time given to a date
        // or time field keeps its part, as the server would.
        const bool dateTime = v.metaType().id() == QMetaType::QDateTime;
        if (dateTime && m_def.type == FieldType::Date)
            setAsString(valueText(v.toDateTime().date()));
        else if (dateTime && m_def.type == FieldType::Time)
            setAsString(valueText(v.toDateTime().time()));
        else
            setAsString(valueText(v));
        return;
    }
    // Null values of every type come here, as do types without input checks. Emptiness alone does
    // not make NULL: an empty string in a text field is written as a value.
    m_owner->writeBuffer(m_index, valueText(v), v.isNull());
}

void Field::clear()
{
    // Clearing also marks the column as assigned, so a NULL set on purpose is posted like any
    // other change.
    m_owner->checkEditing(*this);
    m_owner->writeBuffer(m_index, QString(), true);
}

// ---- DataSet: fields and state --------------------------------------------------------

int DataSet::addListener(Listener l)
{
    // Ids count upward and are not handed out again after a removal, so a stale id cannot remove
    // someone else's listener.
    m_listeners.emplace_back(m_nextListener, std::move(l));
    return m_nextListener++;
}

void DataSet::removeListener(int id)
{
    std::erase_if(m_listeners, [id](const auto& item) { return item.first == id; });
}

void DataSet::enableControls()
{
    // Calls nest, and the outermost one sends a single Changed in place of the events held back. A
    // call without a matching disable is ignored rather than driving the count below zero.
    if (m_disabled > 0 && --m_disabled == 0)
        notify(Event::Changed);
}

// For events that a later Changed can replace. Those that must arrive even while controls are
// disabled, such as BeforePost or UpdateRecord, are sent with notifyAll.
void DataSet::notify(Event e, int row)
{
    if (m_disabled == 0)
        notifyAll(e, row);
}

void DataSet::notifyAll(Event e, int row)
{
    // A copy: a listener may remove itself.
    const auto listeners = m_listeners;
    for (const auto& [id, l] : listeners)
        l(e, row);
}

// Gives listeners the chance to put text still in their editors into the buffer. Code that judges
// or stores the buffer calls this first, or the last input would be missed. It is sent even while
// controls are disabled.
void DataSet::updateRecord()
{
    if (m_state == State::Edit || m_state == State::Insert)
        notifyAll(Event::UpdateRecord, m_state == State::Insert ? m_insertPos : m_cur);
}

Field* DataSet::findField(const QString& name)
{
    for (auto& f : m_fields)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field& DataSet::fieldByName(const QString& name)
{
    if (Field* f = findField(name))
        return *f;
    throw DbError::client(u"フィールド '%1' が見つかりません。"_s.arg(name));
}

namespace {

// One name per field, as the fields are found by name: the server may send one label for
// several columns (two aliases alike, o.id and c.id of a join) or none at all.
std::vector<QString> uniqueFieldNames(const std::vector<FieldDef>& defs)
{
    // Starts with the names the server sent, so an invented name cannot take one that comes later:
    // id, id, id_1 become id, id_2, id_1. Names are compared in lower case because findField
    // ignores case.
    QSet<QString> taken;
    for (const FieldDef& d : defs)
        taken.insert(d.name.toLower());
    QSet<QString> given;
    std::vector<QString> names;
    names.reserve(defs.size());
    for (size_t i = 0; i < defs.size(); ++i) {
        QString name = defs[i].name;
        if (name.isEmpty()) {
            // Unnamed columns are numbered from 1 by their place. If the second column is unnamed
            // and another is really called COLUMN2, it becomes COLUMN2_1.
            name = u"COLUMN"_s + QString::number(i + 1);
            for (int k = 1; taken.contains(name.toLower()); ++k)
                name = u"COLUMN"_s + QString::number(i + 1) + u'_' + QString::number(k);
        } else if (given.contains(name.toLower())) {
            for (int k = 1; taken.contains(name.toLower()); ++k)
                name = defs[i].name + u'_' + QString::number(k);
        }
        taken.insert(name.toLower());
        given.insert(name.toLower());
        names.push_back(std::move(name));
    }
    return names;
}

} // namespace

void DataSet::openWith(std::vector<FieldDef> defs)
{
    m_written = false;
    m_fields.clear();
    // The names must be worked out before the loop, which moves the definitions away one by one.
    std::vector<QString> names = uniqueFieldNames(defs);
    for (size_t i = 0; i < defs.size(); ++i)
        m_fields.push_back(std::make_unique<Field>(this, int(i), std::move(defs[i]), std::move(names[i])));
    m_store.reset(int(m_fields.size()));
    m_order.clear();
    m_physOf.clear();
    m_unread.clear();
    m_posDirty = true;
    m_recBase = 0;
    m_state = State::Browse;
    resetPosition();
    notify(Event::Opened);
}

void DataSet::closeData()
{
    // Sent while fields and rows still exist, so listeners can take a last look at them. Closed
    // follows when everything has been emptied.
    if (active())
        notifyAll(Event::BeforeClose, -1);
    m_fields.clear();
    m_store.reset(0);
    m_order.clear();
    m_physOf.clear();
    m_unread.clear();
    m_refused.reset();
    m_seen.reset();
    m_written = false;
    m_posOf.clear();
    m_posDirty = true;
    m_recBase = 0;
    m_state = State::Inactive;
    m_cur = 0;
    m_eof = m_bof = true;
    notify(Event::Closed);
}

// Gives records to rows that already lie in the store from fromPhysical on.
void DataSet::addStoredRows(int fromPhysical)
{
    const int first = int(m_order.size());
    for (int p = fromPhysical; p < m_store.rowCount(); ++p) {
        m_physOf.push_back(quint32(p));
        // The id is the index in m_physOf, not the place in m_order, which shrinks on deletion.
        // With three records, one of them deleted, the next row gets id 3 at position 2.
        m_order.push_back(quint32(m_physOf.size() - 1));
    }
    m_posDirty = true;
    if (int(m_order.size()) > first)
        notify(Event::RowsAppended, first);
}

void DataSet::dropFetchedRows()
{
    // Record numbers continue across the drop: after 500 rows are dropped, the next one is number
    // 501. Ids start again at 0, so bookmarks taken before must not be used afterwards.
    m_recBase += int(m_order.size());
    m_store.reset(int(m_fields.size()));
    m_order.clear();
    m_physOf.clear();
    m_unread.clear();
    m_posDirty = true;
    m_cur = 0;
    notify(Event::Changed);
}

RowStore DataSet::takeRows()
{
    checkBrowseMode();
    checkBrowse();
    RowStore out;
    // The store can be handed over whole only if it holds exactly the shown records in the shown
    // order. An edit leaves its old row behind, and a deletion or sort breaks the match as well;
    // then rows are copied one by one in display order.
    bool asFetched = m_store.rowCount() == int(m_order.size());
    for (size_t i = 0; asFetched && i < m_order.size(); ++i)
        asFetched = physicalOf(int(i)) == quint32(i);
    if (asFetched) {
        out = std::move(m_store);
    } else {
        out.reset(m_store.columns());
        for (int pos = 0; pos < int(m_order.size()); ++pos)
            out.appendRow(m_store, int(physicalOf(pos)));
    }
    // The store may just have been moved from, so it needs its column count back before it can
    // take rows again.
    m_store.reset(int(m_fields.size()));
    m_order.clear();
    m_physOf.clear();
    m_unread.clear();
    m_posDirty = true;
    resetPosition();
    notify(Event::Changed);
    return out;
}

void DataSet::resetPosition()
{
    m_cur = 0;
    m_bof = true;
    // An empty set is at both ends at once.
    m_eof = m_order.empty();
}

// ---- navigation -----------------------------------------------------------------------

int DataSet::recNo() const
{
    // 0 means there is no record. Otherwise the number counts from 1 and includes the rows dropped
    // earlier.
    if (m_order.empty())
        return 0;
    return m_recBase + m_cur + 1;
}

void DataSet::setRecNo(int recNo)
{
    checkBrowseMode();
    checkBrowse();
    if (m_order.empty())
        return;
    // Numbers outside the held rows go to the nearest one, and nothing is fetched. With 500 rows
    // dropped and 10 held, 505 gives index 4 and 9999 gives index 9.
    m_cur = std::clamp(recNo - 1 - m_recBase, 0, int(m_order.size()) - 1);
    m_bof = m_eof = false;
    moved();
}

void DataSet::first()
{
    checkBrowseMode();
    checkBrowse();
    resetPosition();
    moved();
}

void DataSet::last()
{
    checkBrowseMode();
    checkBrowse();
    // The last record is known only when nothing more can be fetched, so this reads the rest of
    // the result.
    while (fetchMore()) {
    }
    m_cur = m_order.empty() ? 0 : int(m_order.size()) - 1;
    // Set although the cursor stands on a record, so a loop running until the end stops at once
    // after last().
    m_eof = true;
    m_bof = m_order.empty();
    moved();
}

void DataSet::next()
{
    checkBrowseMode();
    checkBrowse();
    if (m_order.empty()) {
        m_eof = true;
        return;
    }
    m_bof = false;
    if (m_cur + 1 < int(m_order.size())) {
        ++m_cur;
        moved();
        return;
    }
    const int before = recordCount();
    if (fetchMore() && recordCount() > before) {
        // Worked out after the fetch because fetching may drop the held rows and raise m_recBase.
        // With 500 records before, the new one is at index 500 if they were kept and at 0 if they
        // were dropped.
        m_cur = before - m_recBase;
        moved();
        return;
    }
    // The cursor stays on the last record, and the flag alone tells that the end was passed.
    m_eof = true;
}

void DataSet::prior()
{
    checkBrowseMode();
    checkBrowse();
    m_eof = false;
    if (m_cur > 0) {
        --m_cur;
        moved();
    } else {
        m_bof = true;
    }
}

int DataSet::moveBy(int distance)
{
    // The edit is posted even where there is nowhere to move: at the end, after an appended
    // record was cancelled, the record is left all the same.
    if (distance != 0)
        checkBrowseMode();
    int moved = 0;
    while (distance > 0 && !m_eof) {
        // Steps are counted by the change in record number, as next at the end sets a flag without
        // moving. In a fully fetched set of 10, moveBy(5) from record 8 returns 2.
        const int at = recNo();
        next();
        if (recNo() != at)
            ++moved;
        --distance;
    }
    while (distance < 0 && !m_bof) {
        const int at = recNo();
        prior();
        if (recNo() != at)
            --moved;
        ++distance;
    }
    return moved;
}

// ---- bookmarks ------------------------------------------------------------------------

Bookmark DataSet::bookmark() const
{
    if (m_order.empty())
        return {};
    // The id is kept rather than the position, so the bookmark follows its record through sorts,
    // edits and insertions.
    return Bookmark{m_order[size_t(m_cur)]};
}

Bookmark DataSet::bookmarkAt(int row) const
{
    if (row < 0 || row >= int(m_order.size()))
        return {};
    return Bookmark{m_order[size_t(row)]};
}

int DataSet::positionOf(quint32 id) const
{
    // The reverse index is rebuilt on the first lookup after m_order has changed, so a run of
    // changes costs one pass. With three ids and m_order {2, 0}, the positions become {1, gone,
    // 0}.
    if (m_posDirty) {
        m_posOf.assign(m_physOf.size(), kGone);
        for (size_t p = 0; p < m_order.size(); ++p)
            m_posOf[m_order[p]] = quint32(p);
        m_posDirty = false;
    }
    if (id >= m_posOf.size() || m_posOf[id] == kGone)
        return -1;
    return int(m_posOf[id]);
}

bool DataSet::bookmarkValid(const Bookmark& b) const
{
    return !b.isNull() && positionOf(b.id) >= 0;
}

void DataSet::gotoBookmark(const Bookmark& b)
{
    checkBrowseMode();
    checkBrowse();
    // Looked up after checkBrowseMode, since posting an insert shifts the records behind it.
    const int pos = b.isNull() ? -1 : positionOf(b.id);
    if (pos < 0)
        throw DbError::client(u"レコードが見つかりません。"_s);
    m_cur = pos;
    m_bof = m_eof = false;
    moved();
}

// Puts the cursor back without posting, throwing or calling moved(). During an edit, or when the
// record is gone, it returns false and changes nothing.
bool DataSet::returnTo(const Bookmark& b) noexcept
{
    if (m_state != State::Browse || !bookmarkValid(b))
        return false;
    m_cur = positionOf(b.id);
    m_bof = m_eof = false;
    return true;
}

int DataSet::compareBookmarks(const Bookmark& a, const Bookmark& b) const
{
    // A null bookmark or a missing record counts as -1, so it sorts before those that exist, and
    // two such bookmarks compare equal.
    const int pa = a.isNull() ? -1 : positionOf(a.id);
    const int pb = b.isNull() ? -1 : positionOf(b.id);
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

// ---- client-side order ----------------------------------------------------------------

void DataSet::sortRecords(int field, bool descending)
{
    // A field index out of range gets an empty definition here; the overload called next returns
    // before using it.
    const FieldDef def = field >= 0 && field < fieldCount() ? m_fields[size_t(field)]->def() : FieldDef();
    sortRecords(field, def, descending, {});
}

// Returns false when the sort was cancelled. A bad field index or fewer than two records gives
// true, as there is nothing to do.
bool DataSet::sortRecords(int field, const FieldDef& as, bool descending, const std::function<bool()>& cancelled)
{
    checkBrowseMode();
    checkBrowse();
    if (field < 0 || field >= fieldCount() || m_order.size() < 2)
        return true;
    const ServerOrder order(as);
    const ServerOrder::ValueAt valueAt = [&](quint32 pos) -> std::optional<QStringView> {
        const int row = int(m_physOf[m_order[pos]]);
        // NULL is reported apart from empty text so that the ordering can place the two
        // differently.
        if (m_store.isNull(row, field))
            return std::nullopt;
        return m_store.text(row, field);
    };
    if (!cancelled) {
        reorder(order.sorted(quint32(m_order.size()), valueAt, descending));
        return true;
    }
    const std::optional<std::vector<quint32>> positions = order.sorted(quint32(m_order.size()), valueAt, descending,
                                                                       cancelled);
    // Nothing has been changed yet, so a cancelled sort leaves both order and cursor as they were.
    if (!positions)
        return false;
    reorder(*positions);
    return true;
}

// The records in the order of `positions` (each a record's place now); the current record stays
// current wherever it goes.
void DataSet::reorder(const std::vector<quint32>& positions)
{
    // The id is taken before the order changes and looked up again afterwards, which is why
    // m_posDirty must be set in between. Positions {2, 0, 1} over ids {5, 6, 7} give {7, 5, 6}.
    // There must be a record: sortRecords and arrangeRecords return early below two.
    const quint32 current = m_order[size_t(m_cur)];
    std::vector<quint32> order;
    order.reserve(m_order.size());
    for (quint32 pos : positions)
        order.push_back(m_order[pos]);
    m_order = std::move(order);
    m_posDirty = true;
    m_cur = positionOf(current);
    notify(Event::Changed);
    moved();
}

// ---- editing --------------------------------------------------------------------------

bool DataSet::canModify() const
{
    return active() && modifiable();
}

void DataSet::checkBrowse() const
{
    if (m_state == State::Inactive)
        throw DbError::client(u"データセットが開いていません。"_s);
    if (m_state != State::Browse)
        throw DbError::client(u"データセットが編集中です。"_s);
}

void DataSet::checkEditing(const Field& f) const
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbError::client(u"データセットが編集状態ではありません。"_s);
    if (f.readOnly())
        throw DbError::client(u"フィールド '%1' は変更できません。"_s.arg(f.fieldName()));
}

// Does no checks of its own, so callers make sure an edit is open. The column counts as assigned
// even when the new value equals the old one.
void DataSet::writeBuffer(int col, const QString& text, bool isNull)
{
    m_buf.text[size_t(col)] = isNull ? QString() : text;
    m_buf.null[size_t(col)] = isNull;
    m_buf.assigned[size_t(col)] = 1;
}

// Reads the stored row and not the buffer, so during an edit it still gives the values from
// before. Without records, the columns come back as NULL.
DataSet::RowValues DataSet::currentValues() const
{
    RowValues v;
    const size_t n = m_fields.size();
    v.text.resize(n);
    v.null.assign(n, 1);
    v.assigned.assign(n, 0);
    if (m_order.empty())
        return v;
    const int phys = int(physicalOf(m_cur));
    for (size_t c = 0; c < n; ++c) {
        v.null[c] = m_store.isNull(phys, int(c));
        if (!v.null[c])
            v.text[c] = m_store.text(phys, int(c)).toString();
    }
    return v;
}

// Settles an open edit before the cursor moves: with an assigned column it is posted, otherwise
// dropped. If post throws, the exception passes through and the caller's move does not happen.
void DataSet::checkBrowseMode()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    updateRecord();
    bool assigned = false;
    for (char a : m_buf.assigned)
        assigned = assigned || a;
    if (assigned)
        post();
    else
        cancel();
}

void DataSet::edit()
{
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    checkBrowse();
    if (!modifiable())
        throw DbError::client(u"この結果セットには書き込み出来ません。"_s);
    if (m_order.empty())
        throw DbError::client(u"編集するレコードがありません。"_s);
    if (const QString why = recordRefusal(); !why.isEmpty())
        throw DbError::client(why);
    // The whole row is copied because post later stores the whole buffer, including columns nobody
    // touched.
    m_buf = currentValues();
    m_refused.reset();
    m_seen.reset();
    m_state = State::Edit;
    notify(Event::StateChanged, m_cur);
}

void DataSet::insert()
{
    checkBrowseMode();
    checkBrowse();
    if (!modifiable())
        throw DbError::client(u"この結果セットには書き込み出来ません。"_s);
    m_buf = RowValues{};
    m_refused.reset();
    m_seen.reset();
    m_buf.text.resize(m_fields.size());
    m_buf.null.assign(m_fields.size(), 1);
    m_buf.assigned.assign(m_fields.size(), 0);
    // The new record goes before the current one. m_cur stays where it is until post, so
    // cancelling returns to the same record.
    m_insertPos = m_order.empty() ? 0 : m_cur;
    m_state = State::Insert;
    notify(Event::StateChanged, m_insertPos);
}

void DataSet::append()
{
    // insert() would announce the position of the current record, so its event is held back until
    // the position at the end is set. The count is lowered by hand because enableControls would
    // send an extra Changed.
    disableControls();
    try {
        insert();
    } catch (...) {
        --m_disabled;
        throw;
    }
    m_insertPos = int(m_order.size());
    --m_disabled;
    notify(Event::StateChanged, m_insertPos);
}

// Cells go in by column order and endRow completes the row. Callers find it afterwards as the last
// row of the store.
void DataSet::storeRow(const RowValues& v)
{
    for (size_t c = 0; c < v.text.size(); ++c) {
        if (v.null[c])
            m_store.appendNull();
        else
            m_store.appendCell(QStringView(v.text[c]));
    }
    m_store.endRow();
}

void DataSet::post()
{
    updateRecord();
    if (m_state == State::Edit || m_state == State::Insert)
        notifyAll(Event::BeforePost, m_cur);
    if (m_state == State::Edit) {
        // After typeAgain the values seen when the text was first typed serve as the old row, not
        // those held now.
        const RowValues before = m_seen ? *m_seen : currentValues();
        bool changed = false;
        for (char a : m_buf.assigned)
            changed = changed || a;
        if (changed)
            applyOrNoteRefusal([&] { applyUpdate(before, m_buf); });   // throws: the edit stays open
        // Reached only after the update went through. The new values become a new stored row and
        // the id is pointed at it, so order and bookmarks need no change.
        storeRow(m_buf);
        m_physOf[m_order[size_t(m_cur)]] = quint32(m_store.rowCount() - 1);
        if (changed)
            noteUnread(m_order[size_t(m_cur)]);
        m_written = m_written || changed;
        m_state = State::Browse;
        notify(Event::RecordChanged, m_cur);
    } else if (m_state == State::Insert) {
        applyOrNoteRefusal([&] { applyInsert(m_buf); });
        storeRow(m_buf);
        m_physOf.push_back(quint32(m_store.rowCount() - 1));
        // The new record gets the next free id and is placed where insert or append decided. An
        // m_insertPos equal to the size appends it.
        m_order.insert(m_order.begin() + m_insertPos, quint32(m_physOf.size() - 1));
        noteUnread(quint32(m_physOf.size() - 1));
        m_posDirty = true;
        m_written = true;
        m_cur = m_insertPos;
        m_state = State::Browse;
        notify(Event::RecordInserted, m_cur);
    } else {
        return;
    }
    // The buffer and its side data are emptied before Posted is sent, so a listener that starts a
    // new edit from there does not have it wiped afterwards.
    m_bof = m_eof = false;
    m_buf = RowValues{};
    m_refused.reset();
    m_seen.reset();
    notifyAll(Event::Posted, m_cur);
}

void DataSet::applyOrNoteRefusal(const std::function<void()>& apply)
{
    try {
        apply();
    } catch (...) {
        // Remembers exactly what was refused, for refusedAsItStands, then lets the error pass so
        // that the edit stays open for correction.
        m_refused.emplace(m_buf.text, m_buf.null);
        throw;
    }
}

// Unlike modified(), this first collects text still in the editors, so it also sees input that has
// not reached the buffer.
bool DataSet::changesPending()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return false;
    updateRecord();
    return modified();
}

DataSet::Typed DataSet::typed()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return Typed{};
    updateRecord();
    Typed kept{m_state == State::Insert, m_buf.text, m_buf.null, m_buf.assigned, {}, {}};
    if (!kept.inserting) {
        // If this edit was itself typed again, the first seen values are passed on, so repeated
        // rounds still compare with what the user originally saw.
        RowValues seen = m_seen ? *m_seen : currentValues();
        kept.seenText = std::move(seen.text);
        kept.seenNull = std::move(seen.null);
    }
    return kept;
}

void DataSet::typeAgain(const Typed& typed)
{
    // The set must be browsing, and for an edit the cursor must already be on the right record,
    // because edit() takes the current one.
    checkBrowse();
    const size_t n = m_fields.size();
    if (typed.text.size() != n || typed.null.size() != n || typed.assigned.size() != n
        || (!typed.inserting && (typed.seenText.size() != n || typed.seenNull.size() != n)))
        throw DbError::client(u"入力した値の列が結果の列と合いません。"_s);
    // Listeners hear the record once, in edit and holding what was typed.
    disableControls();
    try {
        if (typed.inserting)
            append();
        else
            edit();
    } catch (...) {
        --m_disabled;
        throw;
    }
    // Set after edit(), which clears m_seen.
    if (!typed.inserting)
        m_seen = RowValues{typed.seenText, typed.seenNull, std::vector<char>(n, 0), QString()};
    for (size_t c = 0; c < n; ++c) {
        // Columns the user left alone keep the values the record holds now.
        if (typed.assigned[c])
            writeBuffer(int(c), typed.text[c], typed.null[c] != 0);
    }
    enableControls();
}

bool DataSet::refusedAsItStands()
{
    if (!m_refused || (m_state != State::Edit && m_state != State::Insert))
        return false;
    updateRecord();
    // Text and NULL flags must both match. Changing a value makes this false, and typing the
    // refused value back makes it true again.
    return m_refused->first == m_buf.text && m_refused->second == m_buf.null;
}

void DataSet::arrangeRecords(const std::vector<int>& rankByPosition)
{
    checkBrowse();
    if (rankByPosition.size() != m_order.size() || m_order.size() < 2)
        return;
    // Ranks belong to current positions: ranks {2, 0, 1} give the order {1, 2, 0}. The stable sort
    // keeps records of equal rank in their present order.
    std::vector<quint32> positions(m_order.size());
    std::iota(positions.begin(), positions.end(), quint32(0));
    std::stable_sort(positions.begin(), positions.end(),
                     [&](quint32 a, quint32 b) { return rankByPosition[a] < rankByPosition[b]; });
    reorder(positions);
}

// Called after the apply step and before the buffer is emptied. An empty text removes an earlier
// refusal for the record.
void DataSet::noteUnread(quint32 id)
{
    if (m_buf.unread.isEmpty())
        m_unread.erase(id);
    else
        m_unread[id] = m_buf.unread;
}

QString DataSet::recordRefusal() const
{
    // The record being inserted is none of those held: m_cur is its neighbour.
    return m_order.empty() || m_state == State::Insert ? QString() : recordRefusal(m_cur);
}

QString DataSet::recordRefusal(int row) const
{
    return row < 0 || row >= int(m_order.size()) ? QString() : unreadOf(m_order[size_t(row)]);
}

QString DataSet::recordRefusal(const Bookmark& b) const
{
    return b.isNull() ? QString() : unreadOf(b.id);
}

QString DataSet::unreadOf(quint32 id) const
{
    // Refusals are kept by id, so they stay with their record when it is sorted or moved.
    const auto it = m_unread.find(id);
    return it == m_unread.end() ? QString() : it->second;
}

std::vector<QString> DataSet::recordRefusals() const
{
    std::vector<QString> out;
    // An empty list means that no record has a refusal. Otherwise there is one entry per position,
    // empty where the record has none.
    if (m_unread.empty())
        return out;
    out.resize(m_order.size());
    for (size_t pos = 0; pos < m_order.size(); ++pos)
        out[pos] = unreadOf(m_order[pos]);
    return out;
}

void DataSet::setRecordRefusals(const std::vector<QString>& byPosition)
{
    // Surplus entries are ignored, and an empty entry leaves an existing refusal in place.
    for (size_t pos = 0; pos < byPosition.size() && pos < m_order.size(); ++pos)
        if (!byPosition[pos].isEmpty())
            m_unread[m_order[pos]] = byPosition[pos];
}

bool DataSet::modified() const
{
    if (m_state != State::Edit && m_state != State::Insert)
        return false;
    return std::ranges::any_of(m_buf.assigned, [](char a) { return a != 0; });
}

void DataSet::cancel()
{
    if (m_state == State::Edit || m_state == State::Insert) {
        // The state changes before the event, so listeners already read the stored record again.
        // Outside an edit nothing happens and nothing is sent.
        m_state = State::Browse;
        m_buf = RowValues{};
        m_refused.reset();
        m_seen.reset();
        notify(Event::StateChanged, m_cur);
    }
}

void DataSet::deleteRecord()
{
    // Deleting the record being inserted or edited drops the edit first.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    cancel();
    checkBrowse();
    if (!modifiable())
        throw DbError::client(u"この結果セットには書き込み出来ません。"_s);
    if (m_order.empty())
        throw DbError::client(u"削除するレコードがありません。"_s);
    if (const QString why = recordRefusal(); !why.isEmpty())
        throw DbError::client(why);
    // Sent while the record is still there, and before applyDelete. If that throws, nothing has
    // been removed here.
    notifyAll(Event::BeforeDelete, m_cur);
    applyDelete(currentValues());
    m_written = true;
    const int deleted = m_cur;
    // Only the place in the order goes. The id and its stored row remain, so the ids of other
    // records, and bookmarks to them, keep their meaning.
    m_order.erase(m_order.begin() + m_cur);
    m_posDirty = true;
    notify(Event::RecordDeleted, m_cur);
    // Deleting the last of three records leaves the cursor at 2 with two records, so it steps back
    // to 1. Elsewhere the following record moves into the same place.
    if (m_cur >= int(m_order.size()))
        m_cur = std::max(0, int(m_order.size()) - 1);
    m_eof = m_order.empty();
    m_bof = m_order.empty();
    // Reports the position the record had, as m_cur may have been moved back by now.
    notifyAll(Event::Deleted, deleted);
}
