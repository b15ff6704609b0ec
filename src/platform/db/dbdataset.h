#pragma once
// A client-side dataset: fields, compact rows, navigation, bookmarks and an edit buffer.
#include "platform/db/dbrowstore.h"
#include "platform/db/dbtypes.h"

#include <QDateTime>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class DataSet;

// Names one record for as long as it stays in its dataset, whatever is inserted or deleted
// around it.
struct Bookmark {
    quint32 id = std::numeric_limits<quint32>::max();
    bool isNull() const { return id == std::numeric_limits<quint32>::max(); }
    bool operator==(const Bookmark&) const = default;
};

class Field {
public:
    Field(DataSet* owner, int index, FieldDef def, QString name)
        : m_owner(owner), m_index(index), m_def(std::move(def)), m_name(std::move(name)) {}

    const FieldDef& def() const { return m_def; }
    int index() const { return m_index; }
    // The name that finds this field in its dataset: the result column's own name, made
    // unique (a second "x" is "x_1", an unnamed column "COLUMN3" by its position), so that
    // two columns of one label are two fields. def().name keeps what the server sent.
    QString fieldName() const { return m_name; }
    FieldType dataType() const { return m_def.type; }

    // How grids and exports present the field. Each starts from the definition and can be
    // changed by the program (a grid's default column writes through to its field).
    QString displayLabel() const;
    void setDisplayLabel(const QString& label) { m_displayLabel = label; }   // "" restores the default
    // In characters; the default comes from the type (defaultDisplayWidth).
    int displayWidth() const { return m_displayWidth >= 0 ? m_displayWidth : defaultDisplayWidth(m_def); }
    void setDisplayWidth(int chars) { m_displayWidth = std::max(0, chars); }
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a) { m_alignment = a; }
    bool visible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }

    // Values of the current record (of the edit buffer while editing).
    bool isNull() const;
    // "" for NULL; dates and times in the application's formats (dbtypes.h)
    QString asString() const;
    // What a cell's editor offers and a copy of the cell gives (editText): asString, with a
    // date, time, float or real whole, so that the text read back is the same value.
    QString editText() const;
    QVariant value() const;     // typed; invalid for NULL
    int asInteger() const { return value().toInt(); }
    qint64 asLargeInt() const { return value().toLongLong(); }
    double asFloat() const { return value().toDouble(); }
    bool asBoolean() const { return value().toBool(); }
    QByteArray asBytes() const { return value().toByteArray(); }
    QDateTime asDateTime() const { return value().toDateTime(); }

    // Only in the edit or insert state. Dates and times are read in the application's
    // formats or as yyyy-MM-dd hh:mm:ss, numbers and Booleans must be values of the field's
    // type (else DbError); empty text in such a field is NULL.
    void setAsString(const QString& text);
    void setValue(const QVariant& v);
    void clear();               // NULL

    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    // A text field holding a date or time that the statement cast to text (a table's time
    // or datetime2 read as varchar) as `defined` declares it: typed text is read as a value of
    // that type, refused as a date field refuses it, and stored in the form the server reads
    // the same under every language and date format; empty text is NULL. Other types of
    // `defined` leave the field a plain text field.
    // A sql_variant read as text stays a plain text field to typing; a write reads its base
    // type from the server.
    void setReadAsTextOf(const FieldDef& defined)
    {
        m_readAsTextOf = isDateTimeType(defined.type) || defined.type == FieldType::Variant
                             ? std::optional<FieldDef>(defined)
                             : std::nullopt;
    }
    // The date or time type whose values the field holds as text (setReadAsTextOf); null when
    // the field is what it reads.
    const FieldDef* dateTimeReadAsText() const
    {
        return m_readAsTextOf && isDateTimeType(m_readAsTextOf->type) ? &*m_readAsTextOf : nullptr;
    }
    // The field shows a sql_variant column of the table, as it is or read as text.
    bool showsVariant() const
    {
        return m_def.type == FieldType::Variant || (m_readAsTextOf && m_readAsTextOf->type == FieldType::Variant);
    }
    // How the statement reads the field's column when not as it is stored (a sql_variant read
    // as text through a CASE on its base type): the same expression over another reference of
    // the column, so that a row a write reads back shows as the statement's rows do. Empty:
    // the column as it is.
    using ColumnRead = std::function<QString(const QString& column)>;
    void setColumnRead(ColumnRead read) { m_columnRead = std::move(read); }
    const ColumnRead& columnRead() const { return m_columnRead; }

    // The value as the dataset holds it (yyyy-MM-dd hh:mm:ss[.f...][ zone] for a date-time),
    // not as shown; empty for NULL.
    QString storedText() const;

private:
    DataSet* m_owner;
    int m_index;
    FieldDef m_def;
    QString m_name;
    bool m_readOnly = false;
    std::optional<FieldDef> m_readAsTextOf;
    ColumnRead m_columnRead;
    QString m_displayLabel;
    int m_displayWidth = -1;
    Qt::Alignment m_alignment = isNumericType(m_def.type) ? Qt::AlignRight : Qt::AlignLeft;
    bool m_visible = true;
};

class DataSet {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    // What a listener (a grid's model) hears; `row` is the 0-based position concerned.
    enum class Event {
        Opened,          // fields known, no rows yet
        Closed,
        RowsAppended,    // rows from `row` to the end arrived (a fetched block)
        RecordMoved,     // the current record is now `row`
        StateChanged,    // edit, insert, cancel
        RecordChanged,   // the record at `row` was posted
        RecordInserted,  // a record was inserted at `row`
        RecordDeleted,   // the record at `row` went
        Changed,         // anything may have changed (controls enabled again, rows dropped)
        // The edited record is about to be posted or left: a control holding typed text
        // that it has not yet written to a field writes it now. Sent even while controls
        // are disabled, since otherwise the text would be lost.
        UpdateRecord,
        // The edited or inserted record is about to be written, what was typed still held
        // (after UpdateRecord), and then (Posted) its write is done: a holder keeps what a
        // later end of the write's transaction would take back. Both are sent even while
        // controls are disabled (a paste posts so); a refused write sends no Posted.
        BeforePost,
        Posted,
        // The current record is about to be deleted on the server, its values still readable,
        // and then (Deleted, its row the position it stood at) the delete is done; sent as
        // BeforePost and Posted are. A refused delete sends no Deleted.
        BeforeDelete,
        Deleted,
        // The dataset is about to close, its fields and rows still readable: what a holder
        // keeps about the result (column widths) is saved now. Sent even while controls
        // are disabled.
        BeforeClose,
    };
    using Listener = std::function<void(Event, int row)>;

    DataSet() = default;
    virtual ~DataSet() = default;
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    bool active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    int fieldCount() const { return int(m_fields.size()); }
    Field& field(int i) { return *m_fields.at(size_t(i)); }
    const Field& field(int i) const { return *m_fields.at(size_t(i)); }
    Field* findField(const QString& name);
    Field& fieldByName(const QString& name);   // throws DbError when there is none

    // Records fetched so far (all of them once a fetch-all open returned).
    int recordCount() const { return m_recBase + int(m_order.size()); }
    // Records held in memory: the positions cellText reads and listeners' rows count from
    // the first of them. Fewer than recordCount() once row-by-row reading dropped some.
    int loadedCount() const { return int(m_order.size()); }
    int recNo() const;            // 1-based; 0 when empty
    // The current record's position among those held, as cellText counts; -1 when empty.
    int currentRow() const { return m_order.empty() ? -1 : m_cur; }
    void setRecNo(int recNo);
    bool isEmpty() const { return m_order.empty(); }
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);     // returns how far it moved

    Bookmark bookmark() const;
    // The record at a 0-based position as cellText counts them, without moving; null outside.
    Bookmark bookmarkAt(int row) const;
    void gotoBookmark(const Bookmark& b);   // throws DbError when the record is gone
    // Makes b current again after a walk over the records, for a scope guard's restore: it
    // posts nothing and tells no listener (the walk runs with controls disabled, and enabling
    // them tells everything). False, moving nowhere, when an edit is open or b is gone.
    bool returnTo(const Bookmark& b) noexcept;
    bool bookmarkValid(const Bookmark& b) const;
    int compareBookmarks(const Bookmark& a, const Bookmark& b) const;   // -1, 0, 1 by position

    // Puts the records held in the order of their ranks, one per position as cellText counts
    // them (records of equal rank keep their present order), without asking the server. The
    // current record stays current. Browse state only.
    void arrangeRecords(const std::vector<int>& rankByPosition);
    // Orders the records held by one field's values without asking the server, as its ORDER BY
    // would (ServerOrder): NULL first ascending and last descending, equal values in their
    // present order. The current record stays current. Browse state only.
    void sortRecords(int field, bool descending);
    // The same with the field's values compared as values of `as` (a column the statement
    // reads as text: its type as the table defines it), asking cancelled() every few thousand
    // values: false, the records as they were, once it says true.
    bool sortRecords(int field, const FieldDef& as, bool descending, const std::function<bool()>& cancelled);

    // Direct reads for grids: row is the 0-based position, no current-record move. Inline:
    // a grid's model reads every cell it shows through them.
    QStringView cellText(int row, int col) const { return m_store.text(int(physicalOf(row)), col); }
    bool cellIsNull(int row, int col) const { return m_store.isNull(int(physicalOf(row)), col); }
    const RowStore& rows() const { return m_store; }
    // Takes the records held out of the dataset, in their order, without copying their text
    // when they are as fetched; the dataset stays open with no records. Browse state only.
    RowStore takeRows();

    // Listeners hear every change unless controls are disabled; enabling them again sends
    // one Changed. Returns an id for removeListener.
    int addListener(Listener l);
    void removeListener(int id);
    void disableControls() { ++m_disabled; }
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    bool canModify() const;
    // Why the result (field -1) or one of its fields cannot be written, as a sentence for
    // the user; empty when it can be, or when there is nothing more to say than that.
    virtual QString readOnlyReason(int field) const { return QString(); }
    // Moving on while editing posts the edit when a field was assigned, else cancels it;
    // every navigation does this first.
    void checkBrowseMode();
    void edit();
    void insert();    // before the current record
    void append();    // after the last record
    void post();
    void cancel();
    void deleteRecord();
    // Position of the record being inserted (it is not in the rows yet); -1 when none is.
    int insertPosition() const { return m_state == State::Insert ? m_insertPos : -1; }
    // A field of the record being edited or inserted was assigned since the edit began.
    bool modified() const;
    // The same, once the text a control still holds is written into the record: what a
    // post now would send (checkBrowseMode cancels an edit without it).
    bool changesPending();
    // The edit or insert open now holds what its last post was refused with, unchanged since
    // (the text a control still holds included, which it writes first): posting it again as
    // it stands would only be refused again.
    bool refusedAsItStands();
    // Why the current record (or the one at a 0-based position) is neither edited nor deleted:
    // a write whose row could not be read back from the server afterwards left values that
    // may differ from the server's, and a statement built from them could name another row.
    // Empty for every record read from the server; the marks go when the result is read again.
    QString recordRefusal() const;
    QString recordRefusal(int row) const;
    QString recordRefusal(const Bookmark& b) const;
    // A post or delete reached the server since the rows were read: what they show holds
    // writes the server keeps only while their transaction stands.
    bool writtenSinceRead() const { return m_written; }
    // The marks by position (empty when there are none), for a holder that takes the rows out
    // and puts the same rows back (a re-read that failed): they stay until a real read.
    std::vector<QString> recordRefusals() const;
    void setRecordRefusals(const std::vector<QString>& byPosition);

    // What the user typed into the record being edited or inserted (the text a control still
    // holds included): the fields assigned and their values as held, and for an edit the
    // record's values as the user saw them before typing, which its write compares. Kept
    // before a post that the end of its transaction may take back, so that it can be typed
    // again.
    struct Typed {
        bool inserting = false;
        std::vector<QString> text;
        std::vector<char> null;
        std::vector<char> assigned;
        std::vector<QString> seenText;
        std::vector<char> seenNull;
    };
    [[nodiscard]] Typed typed();
    // Browse state: the current record (a new one appended, for an insert) is edited with the
    // typed values, as the user left them; nothing is sent. The edit's write compares the
    // values the user saw before typing, not the record as read now: a change another
    // session made to the row meanwhile is refused, not overwritten. Throws DbError where the
    // record cannot be edited.
    void typeAgain(const Typed& typed);

protected:
    struct RowValues {
        std::vector<QString> text;
        std::vector<char> null;
        std::vector<char> assigned;   // set by the edit: the columns an UPDATE or INSERT writes
        // Set by a write that could not read its row back: why the record is not what the
        // server holds (recordRefusal). Empty once the row was read back.
        QString unread;
    };

    // Hooks a query overrides to apply an edit on the server before it is kept here. An
    // update or insert replaces the values with the row the server stored (an identity, a
    // default, a computed value, a trigger's change) before the row is kept, or says in
    // `unread` why it could not.
    virtual bool modifiable() const { return true; }
    virtual void applyUpdate(const RowValues& before, RowValues& after) {}
    virtual void applyInsert(RowValues& row) {}
    virtual void applyDelete(const RowValues& before) {}
    // Row-by-row reading: appends further rows to the store and returns true, or false at
    // the end. May drop the rows before them first (dropFetchedRows).
    virtual bool fetchMore() { return false; }

    void openWith(std::vector<FieldDef> defs);   // empty rows, browse state
    void closeData();                            // inactive, no fields
    RowStore& store() { return m_store; }
    void addStoredRows(int fromPhysical);        // makes rows m_store holds from there visible
    void dropFetchedRows();                      // keeps the record count running, frees rows
    void resetPosition();
    RowValues currentValues() const;

private:
    friend class Field;
    quint32 physicalOf(int pos) const { return m_physOf[m_order[size_t(pos)]]; }
    void checkBrowse() const;
    void checkEditing(const Field& f) const;
    void writeBuffer(int col, const QString& text, bool isNull);
    int positionOf(quint32 id) const;
    void storeRow(const RowValues& v);
    void noteUnread(quint32 id);   // the posted buffer's `unread` becomes the record's mark
    QString unreadOf(quint32 id) const;
    void notify(Event e, int row = -1);
    void notifyAll(Event e, int row);
    void updateRecord();
    // Runs an apply hook; a refusal is noted for refusedAsItStands and passes on.
    void applyOrNoteRefusal(const std::function<void()>& apply);
    void moved() { notify(Event::RecordMoved, m_cur); }
    void reorder(const std::vector<quint32>& positions);

    std::vector<std::unique_ptr<Field>> m_fields;
    RowStore m_store;
    std::vector<quint32> m_order;    // position -> record id
    std::vector<quint32> m_physOf;   // record id -> physical row of its current version
    mutable std::vector<quint32> m_posOf;   // record id -> position, rebuilt on demand
    mutable bool m_posDirty = true;
    int m_cur = 0;
    int m_recBase = 0;               // records dropped by row-by-row reading
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Inactive;
    RowValues m_buf;
    // What the last post of the open edit was refused with (text and NULLs); none after any
    // other outcome.
    std::optional<std::pair<std::vector<QString>, std::vector<char>>> m_refused;
    // What the open edit's write compares where that is not the record as held: the values
    // the user saw before typing an edit typed again over the row read afterwards.
    std::optional<RowValues> m_seen;
    int m_insertPos = 0;
    bool m_written = false;
    std::unordered_map<quint32, QString> m_unread;   // record id -> recordRefusal
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_nextListener = 1;
    int m_disabled = 0;
};
