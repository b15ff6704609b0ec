#pragma once
// The text dialog: edits one multi-line text (a column comment, the value of a character
// cell) and remembers where and how large it was left.
#include <QDialog>
#include <QString>

class QPushButton;
class TqvMemo;

// Where the program's text dialogs were left, under the one key they share (GUI\COMMENT):
// restored only from a key an earlier use wrote, written at every close.
void LoadCommentBounds(QWidget& dialog);
void SaveCommentBounds(const QWidget& dialog);

class TfrmMemo final : public QDialog {
    Q_OBJECT
public:
    // Shows AComment modally over the main window. Returns 1 (OK) or 2 (Cancel, also when
    // the window is closed); only OK replaces AComment with the edited text.
    static int ShowWindow(QString& AComment);

    // The settings key of the dialog's position and size.
    static QString BoundsKey();

    TqvMemo* txtComment = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    explicit TfrmMemo(QWidget* owner);

    void createLayout();
    void connectSignals();
    void centreOn(QWidget* owner);
    void FormActivate();
};
