// The record-per-row grid's clipboard: copy of the selection, paste of records, delete of
// the selected records.
#include "controls/qvdbgrid.h"

#include "controls/qvdbgrid_edit.h"
#include "controls/qvstatusline.h"
#include "core/widgets/qvsub_cancel.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbquery.h"

#include <QApplication>
#include <QClipboard>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSampleRecords = 256;

}   // namespace

QString GridClipboardValue(const QString& value)
{
    QString out;
    AppendClipboardValue(out, value);
    return out;
}

void AppendClipboardValue(QString& out, QStringView value, QChar separator)
{
    const bool needsQuotes = std::ranges::any_of(value, [separator](QChar c) {
        return c == u'\t' || c == u'\n' || c == u'\r' || c == u'"' || c == separator;
    });
    if (!needsQuotes) {
        out += value;
        return;
    }
    out += u'"';
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\r') {
            if (i + 1 < value.size() && value[i + 1] == u'\n')
                ++i;
            out += u'\n';
        } else {
            out += c;
            if (c == u'"')
                out += c;
        }
    }
    out += u'"';
}

std::vector<QStringList> SplitGridText(const QString& text)
{
    std::vector<QStringList> lines;
    QStringList values;
    QString value;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // A value ends at a tab; a record at LF, with a CR before it dropped.
    const auto atSeparator = [&](qsizetype at) {
        return at >= n || text[at] == u'\t' || text[at] == u'\n' || (text[at] == u'\r' && at + 1 < n && text[at + 1] == u'\n');
    };
    const auto endValue = [&](qsizetype at) {
        values << value;
        value.clear();
        if (at >= n)
            return at;
        if (text[at] == u'\t')
            return at + 1;
        lines.push_back(values);
        values.clear();
        return text[at] == u'\r' ? at + 2 : at + 1;
    };
    while (i < n) {
        if (text[i] == u'"') {
            // Inside quotes a doubled quote is one quote; only a quote followed by a
            // separator or the end closes the value, so tabs and line ends stay in it.
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (text[j] == u'"') {
                    if (j + 1 < n && text[j + 1] == u'"') {
                        value += u'"';
                        j += 2;
                        continue;
                    }
                    if (atSeparator(j + 1)) {
                        closed = true;
                        ++j;
                        break;
                    }
                }
                value += text[j++];
            }
            if (!closed) {
                // An opening quote that never closes is text like any other.
                value = text.mid(i, j - i);
            }
            i = endValue(j);
            continue;
        }
        qsizetype j = i;
        while (!atSeparator(j))
            ++j;
        value = text.mid(i, j - i);
        i = endValue(j);
    }
    if (!values.isEmpty())
        lines.push_back(values);
    return lines;
}

// ---- copy -------------------------------------------------------------------------------

QString TqvDBGridV::selectionText()
{
    if (!m_link->Active())
        return {};
    if (m_bookmarks.Count() == 0) {
        const Field* f = SelectedField();
        return f ? f->editText() : QString();
    }
    DataSet* ds = dataSet();
    // The walk leaves the current record, which posts an edit still open on it: that happens
    // here, before anything needs restoring, so that a refusal is told once with the edit
    // kept. The restore below only moves back, which cannot fail; were it to post, a refusal
    // while this one unwinds would end the program.
    ds->checkBrowseMode();
    const WaitCursor wait;
    ds->disableControls();
    const Bookmark current = ds->bookmark();
    const auto restore = qScopeGuard([ds, current] {
        ds->returnTo(current);
        ds->enableControls();
    });
    // What is copied is what shows selected: the showing columns inside the range, each value
    // as its cell's editor offers it, which a paste reads back as the same value.
    const int lo = std::min(m_colStart, m_colEnd);
    const int hi = std::max(m_colStart, m_colEnd);
    std::vector<Field*> fields;
    for (int c = 0; c < m_items->Count(); ++c) {
        Field* f = m_items->item(c)->field();
        if (f && m_items->item(c)->Showing() && (*m_allSelected || (c >= lo && c <= hi)))
            fields.push_back(f);
    }
    std::vector<char> shownAsStored;
    for (const Field* f : fields)
        shownAsStored.push_back(!showsDisplayText(f->dataType()));
    const bool lineEnds = m_bookmarks.Count() > 1;
    QString out;
    for (int i = 0; i < m_bookmarks.Count(); ++i) {
        // The first records tell how long a line is: the buffer is sized once instead of
        // being copied every time it doubles.
        if (i == kSampleRecords && m_bookmarks.Count() > 2 * kSampleRecords)
            out.reserve(qsizetype(double(out.size()) / kSampleRecords * m_bookmarks.Count() * 1.1));
        ds->gotoBookmark(m_bookmarks.Items(i));
        // The move leaves the dataset browsing: a field shown as stored is read in place.
        const int pos = ds->currentRow();
        for (size_t k = 0; k < fields.size(); ++k) {
            if (k > 0)
                out += u'\t';
            if (shownAsStored[k])
                AppendClipboardValue(out, ds->cellText(pos, fields[k]->index()));
            else
                AppendClipboardValue(out, fields[k]->editText());
        }
        if (lineEnds)
            out += u"\r\n"_s;
    }
    return out;
}

void TqvDBGridV::copy()
{
    try {
        if (m_bookmarks.Count() == 0 && !SelectedField())
            return;
        QApplication::clipboard()->setText(selectionText());
    } catch (const std::exception& e) {
        showError(e);
    }
}

// ---- paste ------------------------------------------------------------------------------

void TqvDBGridV::pasteRecords(const QString& text)
{
    DataSet* ds = dataSet();
    if (!ds || !ds->canModify())
        return;
    const std::vector<QStringList> lines = SplitGridText(text);
    // An edit still open is posted before the records' transaction begins: a refusal is
    // told with the edit kept, and leaves no transaction behind that the paste started.
    ds->checkBrowseMode();
    const WaitCursor wait;
    ds->disableControls();
    const auto enable = qScopeGuard([ds] { ds->enableControls(); });
    // The records stay in a transaction the user ends with commit or rollback.
    auto* q = dynamic_cast<Query*>(ds);
    Connection* connection = q ? q->connection() : nullptr;
    const bool opened = connection && !connection->inTransaction();
    if (opened)
        connection->startTransaction();
    int posted = 0;
    try {
        ds->insert();
        for (const QStringList& values : lines) {
            const int n = std::min(int(values.size()), ds->fieldCount());
            for (int f = 0; f < n; ++f)
                ds->field(f).setAsString(values[f]);
            // Each record goes after the one before it, so the lines keep their order.
            ds->post();
            ++posted;
            if (ds->recNo() >= ds->recordCount()) {
                ds->append();
            } else {
                ds->next();
                ds->insert();
            }
        }
    } catch (const std::exception& e) {
        // The line being filled is dropped: left in insert state with its first values, it
        // would be written as a row of its own the moment the user left it.
        const bool begun = ds->state() == DataSet::State::Insert;
        ds->cancel();
        if (opened && posted == 0 && connection->inTransaction()) {
            // Nothing was written: the transaction the paste opened holds nothing to commit,
            // and left open it would keep every later edit of the connection uncommitted.
            try {
                connection->rollback();
            } catch (const DbError&) {
                // The paste's own failure is the one to tell; a session that cannot even
                // roll back an empty transaction fails its next statement with the reason.
            }
        }
        tellPastedRecords(connection, posted);
        const auto* db = dynamic_cast<const DbError*>(&e);
        if (!begun || !db)
            throw;
        DbError::Info told = db->info();
        told.message += u"\n\n%1 行目で貼り付けを中止しました。この行は書き込んでいません。"_s.arg(posted + 1);
        throw DbError(told);
    }
    tellPastedRecords(connection, posted);
}

void TqvDBGridV::tellPastedRecords(const Connection* connection, int posted)
{
    IStatusLine* line = StatusLine();
    if (!line || !connection || posted == 0 || !connection->inTransaction())
        return;
    line->SetMessage(u"貼り付けた %1 件のレコードはコミットを待っています (コミットまたはロールバックで確定・取消します)。"_s
                         .arg(posted));
}

void TqvDBGridV::paste()
{
    ShowEditor();
    if (m_editorShowing)
        m_editor->paste();
    else if (m_link->Active() && !QApplication::clipboard()->text().isEmpty())
        RefuseWrite();
}

// ---- delete -----------------------------------------------------------------------------

void TqvDBGridV::deleteSelectedRecords()
{
    try {
        const WaitCursor wait;
        m_bookmarks.Delete();
    } catch (const std::exception& e) {
        showError(e);
    }
}

void TqvDBGridV::clear()
{
    if (m_editorShowing) {
        m_editor->clear();
        return;
    }
    if (m_bookmarks.Count() > 0 && canModifyCell())
        deleteSelectedRecords();
}
