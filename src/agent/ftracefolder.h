#pragma once
// TfrmTraceFolder: the choice of the trace folder, as the server names it and as this
// machine reaches it; and the message boxes through which the trace asks and tells.
#include "agent/trace_sql.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmTraceFolder final : public QDialog {
    Q_OBJECT
public:
    // Starts from the stored folders; a local folder equal to the server's shows empty.
    explicit TfrmTraceFolder(QWidget* parent);

    QLineEdit* txtServerFolder = nullptr;
    QLineEdit* txtLocalFolder = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // Stores both folders with their delimiters and closes with OK; without a server folder
    // it says so and stays open.
    void btnOkClick();

private:
    void btnBrowseClick();
};

// Shows the dialog; true when the user chose OK (the folders are then stored).
bool ChooseTraceFolder(QWidget* parent);
// True when the folder this machine reads the trace files from exists, else after the user
// chose folders in the dialog that do; a chosen folder that does not exist is told.
bool EnsureTraceFolder(QWidget* parent);

// True when a trace folder is stored; else says so. Without one the server would write the
// files into its own folder, where no reader of the program finds them.
bool TraceFolderChosen();

// The commands the trace windows (SQL capture, table access matrix) share, and what each
// says when it fails where it does not tell the failure itself.
enum class TraceCommand { Start, Stop, SelectFolder, Plan, CopySql, Excel, Copy };
[[nodiscard]] QString TraceCommandFailureText(TraceCommand command);

// The trace's questions and reports as the program's message boxes.
class MsgBoxTraceDialogs final : public TraceDialogs {
public:
    bool confirm(const QString& text, const QString& checkCaption, bool& checked) override;
    void tell(const QString& text, Icon icon) override;
};
