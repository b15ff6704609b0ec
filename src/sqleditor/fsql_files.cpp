// Script files of the SQL window: open, save, and files dropped from a file manager.
#include "sqleditor/fsql.h"

#include "controls/qvmemo.h"
#include "core/qvsub_file.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "sqleditor/filedrop.h"
#include "platform/text/textcodec.h"
#include "shell/foption_model.h"

#include <QAction>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kScriptFilter = u"SQLファイル(*.sql)|*.sql|テキストファイル(*.txt)|*.txt|すべてのファイル(*.*)|*.*"_s;

// Drops of files on the window or on its editor; the editor's own filter would take the
// file names as text.
class FileDropFilter final : public QObject {
public:
    FileDropFilter(TfrmSQL& window) : QObject(&window), m_window(window) {}

protected:
    // Returning true ends the event here, so neither the editor nor the window's own handlers see
    // a drag that carries local files. Other events, and drags without such files, go on to their
    // normal handling, which keeps dragging text in the editor working.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return QObject::eventFilter(watched, event);
        // The cast holds for the three types let through above: QDragEnterEvent and QDragMoveEvent
        // both derive from QDropEvent.
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = DroppedLocalFiles(drop->mimeData());
        if (paths.isEmpty())
            return QObject::eventFilter(watched, event);
        // The action is forced to copy because a source told that its files were moved might
        // delete them.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (type == QEvent::Drop) {
            // After the drag has ended: reading may show a message box.
            QPointer<TfrmSQL> window(&m_window);
            // The paths are captured by value, since the event and its mime data are gone when the
            // timer fires.
            QTimer::singleShot(0, &m_window, [window, paths] {
                if (window)
                    window->DropFiles(paths);
            });
        }
        return true;
    }

private:
    TfrmSQL& m_window;
};

} // namespace

void TfrmSQL::createFileCommands()
{
    SetCommandHandler(actOpen, [this] { actOpenExecute(); });
    SetCommandHandler(actSave, [this] { actSaveExecute(); });
    const auto updateSave = [this] { actSave->setEnabled(!fraMemo->txtSQL->text().isEmpty()); };
    connect(fraMemo->txtSQL, &QsciScintilla::textChanged, this, updateSave);
    // textChanged reports only later edits, so the first state of actSave is set by hand.
    updateSave();
    auto* filter = new FileDropFilter(*this);
    setAcceptDrops(true);
    installEventFilter(filter);
    // Installed after the editor frame's own filter, so this one sees a drop first.
    fraMemo->txtSQL->viewport()->installEventFilter(filter);
}

// Replaces the editor's text with all the files joined in name order. Each file is read before the
// editor is touched, so a TextFileError from any of them leaves the current text as it was; the
// callers catch it.
void TfrmSQL::OpenFiles(const QStringList& paths)
{
    const WaitCursor wait;
    QStringList sorted = paths;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names equal but for case are ordered by a second, case-sensitive comparison, so the
        // result never depends on the order given: b.sql, a.sql, A.sql becomes A.sql, a.sql,
        // b.sql.
        return c != 0 ? c < 0 : a < b;
    });
    QStringList lines;
    for (const QString& path : std::as_const(sorted))
        lines << readTextLines(path, OptionEncoding());
    // The command leaves the editor's changed state as it found it.
    const bool changed = m_historyPending || fraMemo->txtSQL->isModified();
    showLoadedText(lines.join(u"\r\n"_s));
    // Set only after showLoadedText, which clears the flag. writeHistory reads it beside
    // isModified(), so a pending change still leads to a history entry at the next run.
    m_historyPending = changed;
}

void TfrmSQL::SaveToFile(const QString& path) const
{
    const TextCodec& codec = OptionEncoding();
    // Splitting and joining again gives the file the line ends joinTextLines writes, whatever mix
    // the editor holds.
    writeFileBytes(path, codec.encode(joinTextLines(splitTextLines(fraMemo->txtSQL->text()))));
}

void TfrmSQL::actOpenExecute()
{
    const QStringList paths = QFileDialog::getOpenFileNames(this, QString(), QString(), FileDialogFilter(kScriptFilter));
    if (paths.isEmpty())
        return;
    try {
        OpenFiles(paths);
    } catch (const TextFileError& e) {
        MsgBox(QString::fromUtf8(e.what()), MB_ICONERROR);
    }
}

void TfrmSQL::actSaveExecute()
{
    const QString path = QFileDialog::getSaveFileName(this, QString(), u"Script.sql"_s, FileDialogFilter(kScriptFilter));
    if (path.isEmpty())
        return;
    try {
        SaveToFile(path);
    } catch (const TextFileError& e) {
        MsgBox(QString::fromUtf8(e.what()), MB_ICONERROR);
        // Leaves before the success box below, which must appear only once the file is written.
        return;
    }
    MsgBox(u"ファイルに出力しました。"_s, MB_ICONINFORMATION);
}

// Runs from the timer set in the event filter, so a read error has to be caught here: an exception
// must not pass through Qt's event loop.
void TfrmSQL::DropFiles(const QStringList& paths)
{
    try {
        OpenFiles(paths);
    } catch (const TextFileError& e) {
        MsgBox(QString::fromUtf8(e.what()), MB_ICONERROR);
    }
}
