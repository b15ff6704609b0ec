#pragma once
// The dialog behind MsgBox and MsgDlgCheck: icon, message, optional check boxes and the
// buttons of a classic message box flag word, in that box's order.
#include "core/widgets/qvsub_msg.h"

#include <QDialog>
#include <QList>
#include <QMessageBox>

class QCheckBox;
class QLabel;
class QPushButton;

class TqvMsgDialog final : public QDialog {
    Q_OBJECT
public:
    // How the default button is chosen when flags name none: the first button (MsgBox), or
    // OK, else Yes, else Retry (MsgDlgCheck).
    enum class Style { Box, CheckDialog };

    TqvMsgDialog(const QString& text, int flags, Style style, const TCheckList& checks = {},
                 QWidget* parent = nullptr);

    // The ID* of the button that ended the dialog, or IDOTHER.
    int resultId() const { return m_resultId; }
    QMessageBox::Icon icon() const { return m_icon; }
    QList<int> buttonIds() const { return m_ids; }   // in display order
    QPushButton* button(int id) const;          // nullptr when the box has no such button
    int defaultButtonId() const;
    QList<QCheckBox*> checkBoxes() const { return m_checks; }
    QString message() const;

    // Copies the check boxes' states into the caller's variables.
    void writeChecks(const TCheckList& checks) const;

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void createButtons(int flags, Style style);
    void createLayout(const QString& text, const TCheckList& checks);
    int escapeId() const;

    QMessageBox::Icon m_icon = QMessageBox::NoIcon;
    QLabel* m_message = nullptr;
    QList<int> m_ids;
    QList<QPushButton*> m_buttons;
    QList<QCheckBox*> m_checks;
    int m_resultId = IDOTHER;
};

// The widget a new modal box should belong to: the active modal dialog, else the active
// window (nullptr when the program shows no window).
QWidget* dialogParent();
