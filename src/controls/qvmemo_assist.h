#pragma once
// TqvCodeAssist: the code-assist popup of an SQL editor. It lists the candidates whose
// caption starts with what the user keeps typing, mirrors every key into its editor, so
// that closing it at any time leaves the editor's text complete, and on acceptance puts
// the chosen name in place of the word at the caret. Also the two small interfaces the
// editor's request and wait go through.
#include "core/qvsub_codeassist.h"

#include <QPointer>
#include <QStringList>
#include <QTreeView>

#include <functional>

class QLineEdit;
class QSizeGrip;
class TqvCodeAssistModel;
class TqvMemo;

// The component an editor's code-assist request goes to: the editor frame, or a window that
// holds an editor directly. x, y: the caret in the editor's pixels.
class ICodeAssistOwner {
public:
    virtual ~ICodeAssistOwner() = default;
    virtual void WMCodeAssist(int x, int y) = 0;
};

// The single-shot wait between "." and the request; tests drive their own clock.
class ICodeAssistTimer {
public:
    virtual ~ICodeAssistTimer() = default;
    // Calls fire once after ms milliseconds unless stopped or started again before.
    virtual void Start(int ms, std::function<void()> fire) = 0;
    virtual void Stop() = 0;
};

class TqvCodeAssist final : public QTreeView, public ICodeAssistPopup {
    Q_OBJECT
public:
    // Hidden, a child of AOwner, placed below the caret at X, Y of AEdit and sized from the
    // editor's remembered popup size.
    TqvCodeAssist(TqvMemo* AEdit, QWidget* AOwner, int X, int Y);
    ~TqvCodeAssist() override;

    // ICodeAssistPopup
    void SetColumns(const QString& nameCaption, const QString& typeCaption) override;
    void AddCandidate(const CodeAssistCandidate& candidate) override;
    void SetBuffer(const QString& buffer) override;
    void ShowItems() override;
    [[nodiscard]] int VisibleCount() const override;
    void AcceptSelected() override;
    void ShowList() override;

    // Lists the next filtered candidate, when one is not listed yet.
    void AddItems();

    [[nodiscard]] TqvMemo* Editor() const;
    [[nodiscard]] QString Buffer() const;
    // Every candidate passing the filter, listed or not.
    [[nodiscard]] int FilteredCount() const;
    [[nodiscard]] QString ListedCaption(int row) const;

    QStringList RWTable;     // inserted as they stand
    bool UseBQuote = false;  // other names in square brackets
    int ItemMax = 100;       // rows listed per filter pass

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Takes the selected candidate (if any) into the editor, closes, then types the key's
    // character after it unless it was Enter.
    void accept(const QKeyEvent* key);
    void close();
    // The key again, to the editor, while the popup stays open.
    void mirror(const QKeyEvent* key);
    void sendToEditor(const QKeyEvent* key);
    [[nodiscard]] bool open() const;

    QPointer<TqvMemo> FOwner;
    QLineEdit* Buf = nullptr;
    TqvCodeAssistModel* m_model = nullptr;
    QSizeGrip* m_grip = nullptr;
};
