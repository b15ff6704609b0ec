#pragma once
// The support information: what the support desk asks for, as text to copy or print.
#include "shell/fsupport_build.h"
#include "shell/qvforms.h"

class QAction;
class QPlainTextEdit;
class QToolButton;

class TfrmSupport final : public TqvForm {
    Q_OBJECT
public:
    // Builds the window over the main window (its owner is the current connection window, if
    // any), fills the text and shows it modally; returns 1 when closed with OK, else 0.
    static int ShowWindow(TfrmMain& main);
    ~TfrmSupport() override;

    QPlainTextEdit* txtSupport() const { return m_txtSupport; }
    QAction* actCopy() const { return m_actCopy; }
    QAction* actPrint() const { return m_actPrint; }

    void actCopyExecute();
    void actPrintExecute();

protected:
    // Esc closes the window as OK does not: the answer stays 0.
    bool FormKeyDown(QKeyEvent* event) override;

private:
    explicit TfrmSupport(TfrmMain& main);
    void createActions();
    void createLayout();
    // The facts of this machine, this process and the owner's connection.
    [[nodiscard]] SupportFacts CollectFacts() const;

    QPlainTextEdit* m_txtSupport = nullptr;
    QToolButton* m_btnOutput = nullptr;
    QAction* m_actOutput = nullptr;
    QAction* m_actCopy = nullptr;
    QAction* m_actPrint = nullptr;
    QAction* m_actExit = nullptr;
    int m_result = 0;
};
