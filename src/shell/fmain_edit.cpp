// The editing commands of the main window: they act on the control that has the keyboard
// focus anywhere in the program, chosen by the control's type, and the connection commands
// commit, rollback and log-off on the current connection.
#include "shell/fmain.h"

#include "controls/qvcomctrls.h"
#include "controls/qvdbgrid.h"
#include "controls/qvdbgrid_edit.h"
#include "controls/qvinputdlg.h"
#include "controls/qvmemo.h"
#include "controls/rdata.h"
#include "core/qvsub_format.h"
#include "core/qvsub_objtype.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbquery.h"
#include "platform/db/dbunit.h"
#include "shell/dsqlserver.h"
#include "shell/fmain_edit_model.h"
#include "shell/fobject.h"
#include "shell/qvforms.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

#include <utility>
#include <vector>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

using Sci = QsciScintillaBase;

// The control the commands act on: the focus widget, or the scroll area whose viewport has
// the focus, or the line edit of a focused editable combo box.
QWidget* focusedControl()
{
    QWidget* w = QApplication::focusWidget();
    if (!w)
        return nullptr;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w)
        return area;
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        return combo->lineEdit();
    return w;
}

TqvMemo* focusedMemo()
{
    return qobject_cast<TqvMemo*>(focusedControl());
}

// The data grid the control belongs to: the grid itself or its in-place editor.
TqvDBGridV* gridOf(QWidget* w)
{
    if (auto* grid = qobject_cast<TqvDBGridV*>(w))
        return grid;
    if (auto* editor = qobject_cast<TDBGridInplaceEdit*>(w)) {
        for (QWidget* p = editor->parentWidget(); p; p = p->parentWidget()) {
            if (auto* grid = qobject_cast<TqvDBGridV*>(p))
                return grid;
        }
    }
    return nullptr;
}

// The whole text is blank: read character by character, since the text may be long and
// nearly every text shows a non-blank one at once.
bool blankText(TqvMemo& memo)
{
    const long length = long(memo.SendScintilla(Sci::SCI_GETLENGTH));
    for (long pos = 0; pos < length; ++pos) {
        const auto c = static_cast<unsigned char>(memo.SendScintilla(Sci::SCI_GETCHARAT, pos));
        if (c >= 0x80)
            return memo.text().trimmed().isEmpty();   // a wide blank counts as blank too
        if (c > u' ')
            return false;
    }
    return true;
}

EditFocus editFocusOf(QWidget* control)
{
    EditFocus f;
    auto* memo = qobject_cast<TqvMemo*>(control);
    if (!memo)
        return f;
    f.editor = true;
    f.readOnly = memo->isReadOnly();
    f.boxMode = memo->SelectionMode() == smBox;
    f.hasSelection = memo->hasSelectedText();
    // Only rule E reads the text, and only for an editor it could act on.
    f.blankText = !f.readOnly && !f.boxMode && blankText(*memo);
    return f;
}

// Calls a slot of the control by name, so that a control's own version of a standard
// slot (the grids' copy and paste) is the one that runs; false when it has none.
bool invokeSlot(QWidget* w, const char* name)
{
    if (!w || w->metaObject()->indexOfSlot(QByteArray(name).append("()").constData()) < 0)
        return false;
    return QMetaObject::invokeMethod(w, name, Qt::DirectConnection);
}

void undoRedo(bool redo)
{
    QWidget* w = focusedControl();
    if (auto* memo = qobject_cast<TqvMemo*>(w))
        memo->UndoMessage(redo ? 1 : 0);
    else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))
        invokeSlot(w, redo ? "redo" : "undo");
}

bool isTextControl(QWidget* w)
{
    return qobject_cast<QsciScintilla*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
           || qobject_cast<QTextEdit*>(w);
}

void deleteSelection()
{
    QWidget* w = focusedControl();
    if (auto* memo = qobject_cast<QsciScintilla*>(w)) {
        memo->removeSelectedText();
    } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
        if (line->hasSelectedText())
            line->del();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->textCursor().removeSelectedText();
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        rich->textCursor().removeSelectedText();
    } else if (auto* grid = qobject_cast<TqvDBGridV*>(w)) {
        grid->clear();
    }
}

void selectAll()
{
    QWidget* w = focusedControl();
    TqvDBGridV* grid = gridOf(w);
    auto* inplace = qobject_cast<TDBGridInplaceEdit*>(w);
    // An in-place editor showing part of its text selected selects the rest of it; the
    // whole text already selected goes on to every record.
    if (grid && (!inplace || inplace->WholeTextSelected())) {
        const WaitCursor wait;
        grid->selectAll();
        return;
    }
    if (auto* memo = qobject_cast<QsciScintilla*>(w))
        memo->selectAll();
    else if (isTextControl(w))
        invokeSlot(w, "selectAll");
}

// ---- conversions ---------------------------------------------------------------------

// A character position of the editor's text as a byte position of the component.
long bytePosition(TqvMemo& memo, long from, long characters)
{
    if (characters <= 0)
        return from;
    const long pos = long(memo.SendScintilla(Sci::SCI_POSITIONRELATIVE, from, characters));
    // Past the end the component answers 0.
    return pos == 0 ? long(memo.SendScintilla(Sci::SCI_GETLENGTH)) : pos;
}

void convertInMemo(TqvMemo& memo, TextConversion conversion)
{
    if (memo.SelectionMode() == smBox || !memo.hasSelectedText())
        return;
    const long startByte = long(memo.SendScintilla(Sci::SCI_GETSELECTIONSTART));
    const long endByte = long(memo.SendScintilla(Sci::SCI_GETSELECTIONEND));
    const long start = long(memo.SendScintilla(Sci::SCI_COUNTCHARACTERS, 0, startByte));
    const long length = long(memo.SendScintilla(Sci::SCI_COUNTCHARACTERS, startByte, endByte));
    const QString selected = memo.selectedText();
    if (selected.size() > kConvertLimit) {
        MsgBox(u"変換する文字列は100000文字以内にしてください。"_s, MB_ICONWARNING);
        return;
    }
    try {
        memo.replaceSelectedText(ConvertText(conversion, selected));
    } catch (const std::exception&) {
        MsgBox(u"文字列の変換に失敗しました。"_s, MB_ICONERROR);
        return;
    }
    const long from = bytePosition(memo, 0, start);
    memo.SendScintilla(Sci::SCI_SETSEL, from, bytePosition(memo, from, length));
}

void convertInLine(QLineEdit& line, TextConversion conversion)
{
    if (!line.hasSelectedText())
        return;
    const int start = line.selectionStart();
    const int length = int(line.selectedText().size());
    line.insert(ConvertText(conversion, line.selectedText()));
    line.setSelection(start, std::min(length, int(line.text().size()) - start));
}

template <class TextEdit>
void convertInTextEdit(TextEdit& edit, TextConversion conversion)
{
    QTextCursor cursor = edit.textCursor();
    if (!cursor.hasSelection())
        return;
    const int start = cursor.selectionStart();
    const int length = cursor.selectionEnd() - start;
    // The selected text marks its line ends with U+2029; the conversions leave them alone.
    cursor.insertText(ConvertText(conversion, cursor.selectedText()).replace(QChar::ParagraphSeparator, u'\n'));
    cursor.setPosition(start);
    cursor.setPosition(std::min(start + length, edit.document()->characterCount() - 1), QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
}

void convertFocused(TextConversion conversion)
{
    QWidget* w = focusedControl();
    if (auto* memo = qobject_cast<TqvMemo*>(w))
        convertInMemo(*memo, conversion);
    else if (auto* line = qobject_cast<QLineEdit*>(w))
        convertInLine(*line, conversion);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        convertInTextEdit(*plain, conversion);
    else if (auto* rich = qobject_cast<QTextEdit*>(w))
        convertInTextEdit(*rich, conversion);
}

// ---- format and extract --------------------------------------------------------------

bool hasOverlongLine(TqvMemo& memo)
{
    for (int line = 0, lines = memo.lines(); line < lines; ++line) {
        const long from = long(memo.SendScintilla(Sci::SCI_POSITIONFROMLINE, line));
        const long to = long(memo.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line));
        // Bytes are never fewer than characters: count only lines that might be too long.
        if (to - from > kFormatLineLimit && long(memo.SendScintilla(Sci::SCI_COUNTCHARACTERS, from, to)) > kFormatLineLimit)
            return true;
    }
    return false;
}

// The selection widened to start at the start of its first line, or everything.
void selectWholeLines(TqvMemo& memo)
{
    if (!memo.hasSelectedText()) {
        memo.selectAll();
        return;
    }
    const long start = long(memo.SendScintilla(Sci::SCI_GETSELECTIONSTART));
    const long end = long(memo.SendScintilla(Sci::SCI_GETSELECTIONEND));
    const long line = long(memo.SendScintilla(Sci::SCI_LINEFROMPOSITION, start));
    memo.SendScintilla(Sci::SCI_SETSEL, long(memo.SendScintilla(Sci::SCI_POSITIONFROMLINE, line)), end);
}

void formatFocused()
{
    TqvMemo* memo = focusedMemo();
    if (!memo)
        return;
    if (hasOverlongLine(*memo)) {
        MsgBox(u"1行の文字数が10000文字を超えているため、整形できません。"_s, MB_ICONWARNING);
        return;
    }
    selectWholeLines(*memo);
    memo->replaceSelectedText(FormatSQL(memo->selectedText()));
}

void extractFocused()
{
    TqvMemo* memo = focusedMemo();
    if (!memo)
        return;
    selectWholeLines(*memo);
    QApplication::clipboard()->setText(FormatSQL(ExtractExecuteSQL(memo->selectedText(), false)));
    MsgBox(u"クリップボードに出力しました。"_s, MB_ICONINFORMATION);
}

void jumpToLine()
{
    TqvMemo* memo = focusedMemo();
    if (!memo)
        return;
    QString value;
    QString owner;
    if (!InputCopyOwner(u"行ジャンプ"_s, u"指定行"_s, value, {}, {}, owner, true))
        return;
    if (const std::optional<int> line = LineJumpTarget(value, memo->Prop().Leftbar.ZeroBase, memo->lines()))
        memo->Jump(*line);
    else
        MsgBox(LineNotFoundText(value), MB_ICONWARNING);
}

// Runs command on the focused editor; nothing when another control has the focus.
void onMemo(const std::function<void(TqvMemo&)>& command)
{
    if (TqvMemo* memo = focusedMemo())
        command(*memo);
}

} // namespace

void TfrmMain::connectEditCommands()
{
    connectEditCommandHandlers();
    // Program-wide signals go to the member destroyed first: focus moves while the child
    // windows die with this frame's QWidget base, when the commands are gone already.
    connect(qApp, &QApplication::focusChanged, &m_connectionWatch, [this] { UpdateEditActions(); });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, &m_connectionWatch, [this] { UpdateEditActions(); });
    connect(m_popEditor, &QMenu::aboutToShow, this, &TfrmMain::UpdateEditActions);
    if (auto* edit = menuBar()->findChild<QMenu*>(u"mnuEdit"_s))
        connect(edit, &QMenu::aboutToShow, this, &TfrmMain::UpdateEditActions);
    if (auto* file = menuBar()->findChild<QMenu*>(u"mnuFile"_s))
        connect(file, &QMenu::aboutToShow, this, &TfrmMain::UpdateTransactionActions);
    // A selection or a transaction can change without telling: look again while idle.
    connect(m_idleTimer, &QTimer::timeout, this, [this] {
        UpdateEditActions();
        UpdateTransactionActions();
    });
    UpdateEditActions();
}

void TfrmMain::connectEditCommandHandlers()
{
    const auto on = [this](const QString& name, auto handler) {
        connect(Action(name), &QAction::triggered, this, handler);
    };
    on(u"actEditUndo"_s, [] { undoRedo(false); });
    on(u"actEditRedo"_s, [] { undoRedo(true); });
    on(u"actEditCut"_s, [] {
        if (QWidget* w = focusedControl(); isTextControl(w))
            invokeSlot(w, "cut");
    });
    on(u"actEditCopy"_s, [] { invokeSlot(focusedControl(), "copy"); });
    on(u"actEditPaste"_s, [] { invokeSlot(focusedControl(), "paste"); });
    on(u"actEditDelete"_s, [] { deleteSelection(); });
    on(u"actEditSelectAll"_s, [] { selectAll(); });
    on(u"actEditSelectMode"_s, [this] {
        onMemo([](TqvMemo& m) { m.ToggleBoxSelection(); });
        UpdateEditActions();
    });
    on(u"actEditFind"_s, [] { onMemo([](TqvMemo& m) { m.ShowSearchDialog(); }); });
    on(u"actEditFindNext"_s, [] { onMemo([](TqvMemo& m) { (void)m.NextSearch(); }); });
    on(u"actEditFindPrev"_s, [] { onMemo([](TqvMemo& m) { (void)m.PrevSearch(); }); });
    on(u"actEditReplace"_s, [] { onMemo([](TqvMemo& m) { m.ShowReplaceDialog(); }); });
    on(u"actEditFindClear"_s, [] { onMemo([](TqvMemo& m) { m.ClearSearch(true); }); });
    on(u"actEditJump"_s, [] { jumpToLine(); });
    on(u"actEditUpperCase"_s, [] { convertFocused(TextConversion::Upper); });
    on(u"actEditLowerCase"_s, [] { convertFocused(TextConversion::Lower); });
    on(u"actEditHanToZen"_s, [] { convertFocused(TextConversion::FullWidth); });
    on(u"actEditZenToHan"_s, [] { convertFocused(TextConversion::HalfWidth); });
    on(u"actEditIndentF"_s, [] { onMemo([](TqvMemo& m) { m.SelTabIndent(); }); });
    on(u"actEditIndentR"_s, [] { onMemo([](TqvMemo& m) { m.SelTabUnIndent(); }); });
    on(u"actEditComment"_s, [] { onMemo([](TqvMemo& m) { m.SelCommentOut(); }); });
    on(u"actEditFormat"_s, [] { formatFocused(); });
    on(u"actEditGetSQL"_s, [] { extractFocused(); });
    on(u"actEditJumpDefine"_s, [this] { jumpToDefinition(); });
    on(u"actDBCommit"_s, [this] { endTransaction(true); });
    on(u"actDBRollback"_s, [this] { endTransaction(false); });
    on(u"actDBLogoff"_s, [this] { logOff(); });
    connectMacroCommands();
}

void TfrmMain::UpdateEditActions()
{
    QWidget* control = focusedControl();
    const EditFocus focus = editFocusOf(control);
    for (QAction* action : std::as_const(m_actions)) {
        if (action->property("category").toString() != u"編集"_s)
            continue;
        const EditRule rule = EditRuleOf(action->objectName());
        if (rule != EditRule::Always)
            action->setEnabled(EditRuleAllows(rule, focus));
    }
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    Action(u"actEditPaste"_s)->setEnabled(clip && clip->hasText() && EditRuleAllows(EditRule::A, focus));
    Action(u"actEditSelectMode"_s)->setChecked(focus.editor && focus.boxMode);
    UpdateMacroActions();
}

void TfrmMain::refreshEditActionsForKey(const QEvent* event)
{
    // The key map reads the commands' states right after this event: a key of an editing
    // command must find them decided for the control it was typed in.
    if (event->type() != QEvent::ShortcutOverride)
        return;
    const QKeySequence pressed(static_cast<const QKeyEvent*>(event)->keyCombination());
    for (QAction* action : std::as_const(m_actions)) {
        if (action->shortcut() == pressed && EditRuleOf(action->objectName()) != EditRule::Always) {
            UpdateEditActions();
            return;
        }
    }
}

void TfrmMain::UpdateTransactionActions()
{
    const auto* form = qobject_cast<TfrmObject*>(CurrentForm());
    // The server's word counts too: a BEGIN TRAN typed in a SQL window is ended here.
    const bool open = form && form->dmSQLServer() && form->dmSQLServer()->Connection().transactionOpen();
    const bool enabled = (Option.AutoTran && m_cmbDBName->count() >= 1) || open;
    Action(u"actDBCommit"_s)->setEnabled(enabled);
    Action(u"actDBRollback"_s)->setEnabled(enabled);
}

void TfrmMain::endTransaction(bool commit)
{
    auto* form = qobject_cast<TfrmObject*>(CurrentForm());
    if (!form || !form->dmSQLServer())
        return;
    TdmSQLServer& dm = *form->dmSQLServer();
    ::Connection& connection = dm.Connection();
    const QString label = form->ConnectionCaption();
    // What the grids read again after a rollback waits until the command is done.
    const StepScope step;
    // A commit takes what the user typed and sees in the grids; a refused edit the user
    // stays with leaves the transaction as it is.
    if (commit && !dm.PostPendingEdits())
        return;
    bool ended = false;
    int dropped = 0;
    QString status;
    try {
        // Whatever the server holds ends, the user's own BEGIN TRAN included; the status line
        // says only what happened there.
        const ServerTransaction held = connection.serverTransaction();
        if (!connection.inTransaction() && held.count <= 0) {
            status = NoTransactionText(label, commit);
        } else {
            if (commit) {
                connection.commitAll();
            } else {
                connection.rollbackAll();
                // The edits typed and not yet posted belong to the work rolled back: posted
                // after it, they would land in the next transaction. A rollback that failed
                // keeps them as typed.
                dropped = dm.CancelPendingEdits();
            }
            ended = true;
            status = TransactionEndedText(label, commit);
            if (dropped > 0)
                status += u"入力中だった変更も取り消しました。"_s;
        }
    } catch (const DbError& e) {
        // A request given up on the server may have been carried out: never told as failed.
        const bool unknown = GivenUpRequestOf(e) != ServerRequest::Statement;
        QString text = (unknown ? u"現行データベース [ %1 ] のトランザクションを %2 したかどうかはわかりません。\n%3"_s
                                : u"現行データベース [ %1 ] のトランザクションを %2 できませんでした。\n%3"_s)
                           .arg(label, commit ? u"COMMIT"_s : u"ROLLBACK"_s, SessionFailureText(connection, e));
        // Neither written nor dropped: the user decides again once the server is known.
        if (const QStringList typed = dm.TypedEdits(); !typed.isEmpty())
            text += u"\n\n次の入力中の変更は書き込まず、入力したまま残しています。\n"_s + typed.join(u'\n');
        // The dropped session took its transaction along, or what the request did is unknown:
        // the grids cannot be read again to show the server's rows.
        if (connection.lostBy(e)) {
            if (!unknown)
                text += u"\n\n接続が失われたため、コミットしていなかった作業はサーバーに残っていません。"_s;
            QStringList kept;
            if (const QStringList closed = dm.CloseWrittenResults(&kept); !closed.isEmpty())
                text += (unknown ? u"\n\n書き込んだ値がサーバーにあるかどうかわからないため、"_s
                                 : u"書き込んだ値をサーバーの値として表示しないよう、"_s)
                    + u"次のウィンドウの結果を閉じました:\n"_s + closed.join(u'\n');
            // Left open for the edit typed there, its written values are marked by the word.
            if (unknown && !kept.isEmpty())
                text += u"\n\n次のウィンドウの結果は入力中の変更があるため閉じていません。"
                        u"その中の書き込んだ値がサーバーにあるかどうかはわかりません:\n"_s
                    + kept.join(u'\n');
        }
        MsgBox(text, MB_ICONERROR);
    }
    // Work goes on in a transaction of its own whatever became of the last one; without
    // the option the user ended the one a paste had opened, and none follows.
    if (Option.AutoTran && !connection.inTransaction()) {
        try {
            connection.startTransaction();
        } catch (const DbError&) {
            // The next statement runs in automatic commit; the next commit starts one again.
        }
    }
    // The user sees where the next statement and grid edit go.
    if (ended && !status.isEmpty() && Option.AutoTran && connection.inTransaction())
        status += NextTransactionText();
    UpdateTransactionActions();
    if (!commit && ended)
        readGridsAfterRollback(dm);
    // Said last: the grids read again write their own texts on the status line.
    if (!status.isEmpty())
        SetMessage(status);
}

void TfrmMain::readGridsAfterRollback(TdmSQLServer& dm)
{
    // Rows a table or view window shows on its data page may be gone now: that window reloads
    // itself, and every other grid of the connection reads its rows again.
    QMdiSubWindow* sub = m_mdi->currentSubWindow();
    auto* window = sub ? qobject_cast<TqvForm*>(sub->widget()) : nullptr;
    QWidget* reloaded = nullptr;
    if (window && (window->ObjType() == 45 || window->ObjType() == 47)) {
        for (QTabWidget* pages : window->findChildren<QTabWidget*>()) {
            if (pages->currentIndex() == 2) {
                reloaded = window;
                break;
            }
        }
    }
    // A box of the re-read lets events run: the window may go meanwhile.
    const QPointer<QWidget> held(reloaded);
    dm.ReadGridsAgain(reloaded);
    if (!held)
        return;
    // The window runs its data statement anew; the user stays on the record and column they
    // were on, as in every other grid read again.
    std::vector<std::pair<QPointer<TfraData>, TfraData::Place>> places;
    for (TfraData* frame : reloaded->findChildren<TfraData*>()) {
        if (frame->qryData.isOpen())
            places.emplace_back(frame, frame->currentPlace());
    }
    window->ReloadRequest();
    for (const auto& [frame, place] : places) {
        if (frame)
            frame->returnTo(place);
    }
}

void TfrmMain::logOff()
{
    QWidget* form = CurrentForm();
    if (!form)
        return;
    try {
        for (QMdiSubWindow* sub : childWindows()) {
            if (sub->widget() == form) {
                m_mdi->setActiveSubWindow(sub);
                sub->close();
                return;
            }
        }
        form->close();
    } catch (...) {
        // Its own close has told the user what went wrong.
    }
}

void TfrmMain::jumpToDefinition()
{
    TqvMemo* memo = focusedMemo();
    auto* form = qobject_cast<TfrmObject*>(CurrentForm());
    if (!memo || !form || !form->dmSQLServer() || !memo->hasSelectedText())
        return;
    struct Found {
        int type;
        QString owner, name, parent;
    };
    std::vector<Found> found;
    // A name the server does not know opens nothing; a lookup the server refuses is told, and
    // each window that does not open tells it itself.
    const QString selected = memo->selectedText();
    RunUserAction(
        [&] {
            const DefinitionTarget target = JumpDefinitionTarget(selected, form->dmSQLServer()->DataBase());
            {
                Query query(&form->dmSQLServer()->Connection());
                query.setParamCreation(false);
                query.setSQL(JumpDefinitionSql(target, form->VerStr(9, u"schema_name(uid)"_s, u"user_name(uid)"_s)));
                query.open();
                for (query.first(); !query.eof(); query.next())
                    found.push_back({ObjectTypeOfXType(query.field(1).asString()), query.field(0).asString(),
                                     query.field(2).asString(), query.field(3).asString()});
            }
            for (const Found& f : found) {
                (void)form->OpenObject(f.type, target.database, f.owner, f.name, Option.OpenMode, true, 0, QString());
                if (m_openedObjectHook)
                    m_openedObjectHook(form, f.type, target.database, f.owner, f.name,
                                       f.type == 46 ? f.parent : QString());
            }
        },
        u"%1 の定義を開けませんでした。"_s.arg(selected.trimmed()));
}

void TfrmMain::SetFieldWindowOpener(FieldWindowOpener opener)
{
    if (!opener) {
        SetWindowOpener(u"actViewField"_s, nullptr);
        return;
    }
    SetWindowOpener(u"actViewField"_s, [opener = std::move(opener)](QWidget* currentForm) {
        auto* form = qobject_cast<TfrmObject*>(currentForm);
        if (!form)
            return;
        FieldTarget target;
        QWidget* control = focusedControl();
        if (auto* memo = qobject_cast<TqvMemo*>(control)) {
            target = FieldTargetOfSelection(memo->selectedText());
        } else if (auto* list = qobject_cast<TqvListView*>(control); list && list->Selected() >= 0) {
            const TqvListItem& item = list->item(list->Selected());
            if (!item.subItems.isEmpty())
                target = {item.subItems.value(0), item.subItems.value(1), item.caption};
        }
        if (target.database.isEmpty())
            target.database = form->g_DataBase;
        if (target.schema.isEmpty())
            target.schema = form->GetCurrentSchema();
        opener(currentForm, target.database, target.schema, target.table);
    });
}
