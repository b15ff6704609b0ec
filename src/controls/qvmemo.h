#pragma once
// TqvMemo: the SQL editor of every window. On top of the editor component it adds search
// and replace with the shared dialogs, ten numbered row marks, a jump to a line with
// context, SQL word selection, block indentation, the "--" comment toggle, box selection
// with Alt, and the hooks of code assist and key macros.
#include "controls/qvmemo_find.h"
#include "controls/qvmemo_prop.h"
#include "controls/qvsub_editor.h"
#include "core/qvsub_codeassist.h"
#include "core/qvsub_sqlutil.h"

#include <Qsci/qsciscintilla.h>

#include <QPoint>
#include <QPointer>
#include <QVector>

#include <array>
#include <functional>
#include <memory>

class ICodeAssistTimer;
class QStatusBar;
class TqvMemoLexer;
class TqvMemoRulerBar;

enum TEditorSelectionMode { smLine, smBox };

// textChanged and linesChanged come once after the event that edited the text (posted,
// not from inside the edit); setText tells its load before it returns.
class TqvMemo : public QsciScintilla, public IMemoOptions, public MemoSelection, public ICodeAssistMemo {
    Q_OBJECT
public:
    // Indicators of the highlighted hits (background and text colour) and of full-width
    // blanks, set on the lines shown.
    static constexpr int kHitBackIndicator = 8;
    static constexpr int kHitForeIndicator = 9;
    static constexpr int kSemiSpaceIndicator = 10;

    explicit TqvMemo(QWidget* parent = nullptr);
    ~TqvMemo() override;

    // IMemoOptions: what ApplyOptionFont sets.
    void AssignProp(const TqvMemoProp& prop) override;
    void SetEditorPopupMenu(QMenu* menu) override;
    void SetMacroList(TqvMacroList* list) override { FMacroList = list; }
    void SetWriteBOM(bool writeBOM) override { m_writeBOM = writeBOM; }
    [[nodiscard]] bool CaretFreeCaret() const override { return m_prop.Caret.FreeCaret; }
    void SetDefaultCaretFreeCaret(bool freeCaret) override { FDefaultCaretFreeCaret = freeCaret; }
    void SetCodeAssist(bool callOfDot, bool delayShow, int delayTime) override;
    void SetKeyDownAltKey(bool down) override { FKeyDownAltKey = down; }
    // The editor's width that shows this many columns of text beside its margins.
    [[nodiscard]] int WidthForColumns(int columns) const;

    // MemoSelection
    // Both read the component's selection as it stands now. The component's own answers
    // come from a flag that its selection notice keeps, and typing over a selection sends
    // none: the flag then says "selected" over an empty selection until the next one.
    [[nodiscard]] bool hasSelectedText() const override;
    [[nodiscard]] QString selectedText() const;
    // Clears the selection and selects the whole rows SP to EP (0-based).
    void MultiLineSelect(int SP, int EP) override;

    // What an edit did to one row, in characters: at -1 when it left the row alone.
    struct RowEdit {
        int at = -1;
        int inserted = 0;
        int removed = 0;
    };

    // Replaces the whole text, leaving nothing to undo and the text unmodified.
    void setText(const QString& text) override;
    // The characters setText converts and hands over at a time.
    static constexpr qsizetype kLoadSlice = 16 * 1024;

    [[nodiscard]] const TqvMemoProp& Prop() const { return m_prop; }
    [[nodiscard]] TqvMemoLexer* Lexer() const { return m_lexer; }
    [[nodiscard]] bool WriteBOM() const { return m_writeBOM; }

    // The caret at character SelIndex of the line that begins at row StartRow.
    void SetSelIndex(int StartRow, int SelIndex);
    // Line as the line-number bar shows it; the caret goes there with about ten lines of
    // context on the side it was approached from.
    void Jump(int Line);

    // Search and replace through the dialogs; the search state belongs to this editor.
    void ShowSearchDialog();
    void ShowReplaceDialog();
    // 6 found, 7 not found.
    int NextSearch();
    int PrevSearch();
    void ClearSearch(bool i_bSearchValCrear);
    // Selects the next match of value from the selection (downward: after it; upward:
    // before it). False when there is none; the editor is then left as it was.
    bool Search(const QString& value, TSearchOptions options);
    // Every occurrence of the text is highlighted (empty: none).
    void SetHitText(const QString& text);
    [[nodiscard]] QString HitText() const { return m_hitText; }
    // Byte ranges of the highlighted occurrences currently on screen.
    [[nodiscard]] QVector<TextMatch> ShownHits() const;

    // Row marks 0 to 9.
    void SetRowMark();
    void NextRowMark();
    void PrevRowMark();
    [[nodiscard]] bool UsingRowMark() const;
    [[nodiscard]] unsigned RowMarks(int row) const;   // bit n: mark n

    // The word before the character boundary col of row, by the SQL delimiters; selects it
    // and returns true, or selects nothing.
    bool SelectWordFromPos(int row, int col);
    bool SelectWordFromCaret();

    // "--" at the start of the selected rows, or the first "--" of each removed when all
    // of them are commented; one undo step.
    void SelCommentOut();
    // Replaces every match of SearchValue by ReplaceValue from the top, as one undo step;
    // the number of replacements.
    int ReplaceAll();
    void SelTabIndent();
    void SelTabUnIndent();

    // 1 redoes, anything else undoes (the edit menu's Redo sends 1).
    void UndoMessage(int wParam);

    void SetSelectionMode(TEditorSelectionMode mode);
    [[nodiscard]] TEditorSelectionMode SelectionMode() const;
    // The box-selection action: switches the mode and arms Alt for the next selection.
    void ToggleBoxSelection();

    // Code assist (qvmemo_assist_trigger.cpp). Closing keeps the popup's size and column
    // widths for the next one; the editor takes the focus back when the popup had it. A
    // click, losing the focus to anything but the popup, a resize and a scroll close it.
    virtual void CloseCodeAssist();
    // ICodeAssistMemo
    [[nodiscard]] QString GetCodeAssistToken() const override;
    [[nodiscard]] QString CodeAssistText() const override { return text(); }
    [[nodiscard]] bool HasCodeAssist() const override { return CodeAssist != nullptr; }
    ICodeAssistPopup& CreateCodeAssist(QObject* owner, int x, int y, const QStringList& wordTable,
                                       bool useBQuote) override;
    // Sends the request to the nearest owner (ICodeAssistOwner) with the caret's position.
    void RequestCodeAssist();
    // The caret in the editor's pixels, as a request carries it.
    [[nodiscard]] QPoint CodeAssistCaretPoint() const;
    // Replaces the word around the caret (see CodeAssistWordAround) by text, the caret after it.
    void PutCodeAssistText(const QString& text);
    // The wait after "." runs on this timer (a single-shot QTimer unless a test sets one).
    void SetCodeAssistTimer(std::unique_ptr<ICodeAssistTimer> timer);
    [[nodiscard]] bool CodeAssistWaiting() const { return m_assistWaiting; }
    // Key macros (qvmemo_keymacro.cpp): recording and replay through the shared list; each
    // does nothing without one. Replay sends the keys to this editor with its repaint held.
    virtual void BeginMacroRec();
    virtual void EndMacroRec();
    virtual void ExecMacro();
    virtual void CancelMacroExec();
    // Throw TextFileError; a load is true when the list then holds a key.
    void SaveMacroFile(const QString& fileName);
    bool LoadMacroFile(const QString& fileName);

    [[nodiscard]] bool LockScrollCaret() const { return FLockScrollCaret; }
    void SetLockScrollCaret(bool lock) { FLockScrollCaret = lock; }

    // Search state.
    QString SearchValue;
    QString ReplaceValue;
    TSearchOptions SearchOptions = 0;
    bool NotFindMsg = false;
    bool Research = false;

    QWidget* CaretPosPanel = nullptr;      // for the owner's use only
    QStatusBar* CaretPosBar = nullptr;
    TqvMacroList* FMacroList = nullptr;
    std::array<bool, 10> FwUseRowMark{};
    QPointer<QWidget> CodeAssist;
    QPoint CASize{400, 200};
    QVector<int> CAColWidths{250, 120};

    bool FCodeAssistCallOfDot = false;
    bool FCodeAssistDelayShow = false;
    int FCodeAssistDelayTime = 0;
    TEditorSelectionMode FDefaultSelectMode = smLine;
    bool FDefaultCaretFreeCaret = false;
    bool FKeyDownAltKey = false;

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    friend class MemoMacroSink;
    // While the shared list records: the keys of a press, the characters of an input-method commit.
    void recordMacroKeyPress(const QKeyEvent& e);
    void recordMacroCommit(const QString& committed);

    // The code-assist keys: F6, Ctrl+Space (true: taken), "." after it went in.
    bool codeAssistKey(QKeyEvent* e);
    bool escapeHasWork();
    void codeAssistAfterKey(const QKeyEvent* e);
    void startCodeAssistWait();
    void codeAssistCaretMoved();
    [[nodiscard]] std::pair<int, int> caretRowIndex() const;   // row, characters before the caret

    // The rows a row command works on: those of the selection (or the caret's row); a
    // selection ending at the start of a row leaves that row out.
    struct RowRange {
        int first = 0, last = 0;
        bool box = false;
        int leftColumn = 0;
        int anchorLine = 0, caretLine = 0, anchorColumn = 0, caretColumn = 0;
    };
    [[nodiscard]] RowRange selectedRows() const;
    // The character index of the visual column in line, -1 when the line ends before it.
    [[nodiscard]] int boxEdgeIndex(int line, int column) const;
    // Rewrites the rows in one replacement; edit gets each row (line end removed) and the
    // index where a box starts on it (0 without a box). The selection keeps its rows.
    void rewriteRows(const RowRange& rows, const std::function<RowEdit(QString& row, int edge)>& edit);
    [[nodiscard]] bool selectionIsMatch() const;
    void restoreDefaultSelection();
    [[nodiscard]] bool boxSelectionNext() const;
    void showNotFound() const;
    bool wrapTest(const QString& value, TSearchOptions options) const;
    void replaceSelection();
    void caretToEnd();
    // Before every insert and delete: counts it, and posts the one announcement of the
    // edits (textChanged, and linesChanged when the number of lines differs from the last).
    void noteEdit();
    void announceEdits();
    void updateShownMarks();
    void updateRowMarkMargin();
    void updateLineNumberWidth();
    void placeRuler();
    [[nodiscard]] long position(int line, int index) const;   // index in characters
    [[nodiscard]] int lineLength(int line) const;                     // characters, line end excluded
    [[nodiscard]] QString lineString(int line) const;                 // line end excluded

    TqvMemoProp m_prop;
    TqvMemoLexer* m_lexer = nullptr;
    TqvMemoRulerBar* m_ruler = nullptr;
    bool m_writeBOM = true;
    bool FLockScrollCaret = false;
    bool m_boxMode = false;
    QString m_hitText;
    TSearchOptions m_hitOptions = 0;
    // What the on-screen indicators were last computed for.
    struct ShownKey {
        int first = -1, last = -1;
        quint64 changes = 0;
        bool operator==(const ShownKey&) const = default;
    } m_shown;
    quint64 m_changes = 0;
    bool m_editsPending = false;
    int m_announcedLines = 1;
    bool m_bulkEdit = false;   // replace-all: the shown marks wait for its end
    std::unique_ptr<ICodeAssistTimer> m_assistTimer;
    bool m_assistWaiting = false;
    std::pair<int, int> m_assistCaret{-1, -1};   // where the caret stood when the wait began
    bool m_imeComposing = false;
};
