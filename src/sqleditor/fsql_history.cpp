// The SQL window's side of the SQL history: the entry each run of a changed text writes, the
// index files written at creation, and the navigation through the entries.
#include "sqleditor/fsql.h"

#include "controls/qvmemo.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_cancel.h"
#include "platform/text/textcodec.h"
#include "shell/fmain.h"
#include "sqleditor/fsqllog.h"
#include "sqleditor/fsqllog_model.h"

#include <QAction>
#include <QDir>

using namespace Qt::StringLiterals;

namespace {

QString lockedIndexText(const char16_t* file)
{
    return u"%1 を起動時に読み込めなかったため、書き込みませんでした。"_s.arg(QString::fromUtf16(file));
}

} // namespace

// The index lists must be loaded before this runs, because writeHistoryIndexes writes them out at
// once.
void TfrmSQL::createHistoryCommands()
{
    SetCommandHandler(actPrev, [this] { actPrevExecute(); });
    SetCommandHandler(actNext, [this] { actNextExecute(); });
    SetCommandHandler(actLog, [this] { actLogExecute(); });
    writeHistoryIndexes();
    createFileCommands();
}

// In a run this must come after resetResults, which clears m_messages; actExecExecute keeps that
// order.
void TfrmSQL::reportHistoryProblem(const QString& text)
{
    mainForm().SetMessage(text);
    // The panel is rewritten by every batch; the messages page keeps the note for the run.
    m_messages.append(text);
}

void TfrmSQL::writeHistoryIndexes()
{
    const SqlHistoryStore store = ProgramHistoryStore(mainForm());
    QDir().mkpath(store.folder);
    QStringList problems;
    // Each index is tried on its own, so a locked or failing history index does not keep the
    // favorites from being written. The problems are gathered and shown as one message, as a
    // second SetMessage could replace the first.
    const auto write = [&](bool writable, const char16_t* file, const QStringList& lines) {
        if (!writable) {
            problems << lockedIndexText(file);
            return;
        }
        try {
            WriteIndexFile(store.folder + QString::fromUtf16(file), lines, *store.codec);
        } catch (const TextFileError& e) {
            problems << QString::fromUtf8(e.what());
        }
    };
    write(store.historyIndexWritable, kHistoryIndexFile, SQLLogIndex);
    write(store.favoriteIndexWritable, kFavoriteIndexFile, SQLLogFavoriteIndex);
    if (!problems.isEmpty())
        mainForm().SetMessage(problems.join(u' '));
}

// Called by actExecExecute before it looks for a connection, so the text is kept even when the run
// then fails. With Option.SQLBuf at 0 nothing is stored.
void TfrmSQL::writeHistory()
{
    TqvMemo* memo = fraMemo->txtSQL;
    if ((memo->isModified() || m_historyPending) && Option.SQLBuf > 0) {
        const SqlHistoryStore store = ProgramHistoryStore(mainForm());
        try {
            switch (AddHistoryEntry(SQLLogIndex, memo->text(), Option.SQLBuf, store)) {
            case HistoryWrite::Written:
                // The next step back starts from here and loads entry 1, not entry 0.
                FLog = 0;
                break;
            case HistoryWrite::IndexLocked:
                reportHistoryProblem(u"SQL履歴に保存できませんでした。"_s + lockedIndexText(kHistoryIndexFile));
                break;
            case HistoryWrite::Off:
            case HistoryWrite::NoFreeNumber:
                break;
            }
        } catch (const TextFileError& e) {
            reportHistoryProblem(u"SQL履歴に保存できませんでした。"_s + QString::fromUtf8(e.what()));
        }
    }
    // An unchanged text, one just loaded from the history included, is not written again.
    memo->setModified(false);
    // Both marks are cleared even when the write failed, so a problem is reported once for a
    // changed text and not again at each run.
    m_historyPending = false;
}

// The shared way in for opened files and history entries. It drops the pending mark, so a caller
// that wants to keep it must save it first, as OpenFiles does.
void TfrmSQL::showLoadedText(const QString& text)
{
    m_historyPending = false;
    TqvMemo* memo = fraMemo->txtSQL;
    memo->setText(text);
    memo->setCursorPosition(0, 0);
    memo->CloseCodeAssist();
    emit EditorTextLoaded();
}

void TfrmSQL::loadHistoryEntry(const QString& fileName)
{
    showLoadedText(LoadHistoryEntryText(mainForm(), fileName));
}

void TfrmSQL::actPrevExecute()
{
    // FLog stops at the last entry: with three entries it goes from -1 through 0 and 1 to 2 and
    // stays there. An empty list gives a bound of -1, so nothing is loaded.
    if (FLog < SQLLogIndex.size() - 1) {
        ++FLog;
        loadHistoryEntry(SQLLogIndex.at(FLog));
    }
    fraMemo->txtSQL->CloseCodeAssist();
}

void TfrmSQL::actNextExecute()
{
    if (FLog >= 0) {
        // Stepping on from entry 0 makes FLog -1 and empties the editor; further steps do nothing.
        // An index past the end of the list also shows an empty text instead of reaching at().
        --FLog;
        if (FLog >= 0 && FLog < SQLLogIndex.size())
            loadHistoryEntry(SQLLogIndex.at(FLog));
        else
            showLoadedText(QString());
    }
    fraMemo->txtSQL->CloseCodeAssist();
}

void TfrmSQL::actLogExecute()
{
    ResetSelectionMode();
    const QString chosen = TfrmSQLLog::ShowWindow(*this);
    bool ok = false;
    // The choice is one letter followed by an index: "H12" gives entry 12 of the history, while
    // another first letter picks from the favorites. An empty choice has no number to convert, so
    // ok stays false and the editor is left alone.
    const int index = chosen.mid(1).toInt(&ok);
    if (!ok || index < 0)
        return;
    FLog = index;
    const bool history = chosen.startsWith(u'H');
    // value() yields an empty string for an index past the end, where at() would assert.
    loadHistoryEntry(history ? SQLLogIndex.value(index) : ParseFavoriteLine(SQLLogFavoriteIndex.value(index)).fileName);
}
