#pragma once
// TfrmUserCommand: the dialog in which user commands (pieces of SQL run from the main
// window's user-command menu) are added, changed, ordered and deleted. The documents in
// UserCommandFolder() are its only store.
#include <QDialog>

#include <functional>

class QAction;
class QListWidget;
class QSplitter;
class QToolBar;
class TqvCheckBox;
class TqvHotKey;
class TqvMemo;
class TqvNumEdit;
class TqvStrEdit;

class TfrmUserCommand final : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog modally over owner. afterClose runs however it ends, also when the
    // command first selected cannot be shown and the dialog never opens (the error then
    // propagates to the caller's report).
    static void ShowWindow(QWidget* owner, const std::function<void()>& afterClose);

    explicit TfrmUserCommand(QWidget* owner = nullptr);
    ~TfrmUserCommand() override;

    // Lists every document by name with its SEQ, in menu order, and shows the first.
    void LoadCommandList();
    void SortCommandList();
    // Shows the selected entry's document. Throws UserCommandError for a document of another
    // version, SilentAbort after telling that a file is not XML, TextFileError when the file
    // cannot be read; the fields are then left empty.
    void ShowCommand();
    // Stores the fields under the typed name; false (after telling the user) when a field
    // is missing or wrong or the file cannot be written.
    bool RegisterCommand();

    // The tool bar's commands and a choice in the list, as the user starts them.
    void actSaveExecute();
    void actAddExecute();
    void actDeleteExecute();
    void actRefreshExecute();
    void lstCommandClick(int row);

    [[nodiscard]] bool Modified() const { return FModified; }
    [[nodiscard]] int ShownIndex() const { return FBIndex; }

public slots:
    // Closing asks whether unsaved changes are to be stored.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    void createLayout();
    void connectSignals();
    [[nodiscard]] QWidget* createFields();
    [[nodiscard]] QWidget* createHelpPanel();
    void setModified();
    void updateActions();
    // ShowCommand for a user's action: its errors are told here.
    void showSelected();
    void selectRow(int row);
    [[nodiscard]] int rowOfName(const QString& name) const;
    // The first entry equal to name when ASCII letters are compared without regard to case.
    [[nodiscard]] int rowEqualIgnoringCase(const QString& name) const;

    QToolBar* m_tolMain = nullptr;
    QAction* m_actSave = nullptr;
    QAction* m_actAdd = nullptr;
    QAction* m_actDelete = nullptr;
    QAction* m_actRefresh = nullptr;
    QAction* m_actExit = nullptr;
    QListWidget* m_lstCommand = nullptr;
    TqvStrEdit* m_txtName = nullptr;
    TqvNumEdit* m_txtSeq = nullptr;
    TqvHotKey* m_hotCommand = nullptr;
    TqvCheckBox* m_chkDialog = nullptr;
    TqvCheckBox* m_chkSQLWindow = nullptr;
    TqvCheckBox* m_chkError = nullptr;
    QSplitter* m_splitter = nullptr;
    TqvMemo* m_txtSQL = nullptr;

    int FBIndex = -1;
    bool FModified = false;
    int m_pressRow = -1;   // the current row when the mouse went down on the list
};
