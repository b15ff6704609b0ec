#pragma once
// The settings of one Excel export of a data frame: file, sheet, template, start cell,
// direction, titles and refresh. It starts from the options and writes the options back
// when the user starts the export; the caller reads the file, sheet, template and start
// cell from it.
#include "controls/rdata_host.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class TqvComboBox;
class TqvNumEdit;
class TqvStrEdit;

class TfrmXlsSQL final : public QDialog {
    Q_OBJECT
public:
    // The SQL window's own result has no column comments: its comment choice is disabled.
    TfrmXlsSQL(QWidget* owner, TDataHostKind hostKind);

    [[nodiscard]] QString SaveFile() const;
    void SetSaveFile(const QString& file);
    [[nodiscard]] QString SheetName() const;
    [[nodiscard]] QString FormFile() const;
    [[nodiscard]] int StartColumn() const;   // 0 = A
    [[nodiscard]] int StartRow() const;      // 1-based
    void SetRefreshEnabled(bool on);

    void btnSaveFileClick();
    void btnFormFileClick();
    // Checks row, sheet name, template and an existing file in that order; the first failure
    // is shown and keeps the dialog open. Otherwise the options are stored and OK closes it.
    void btnOkClick();
    void btnCancelClick();

    TqvStrEdit* txtSaveFile = nullptr;
    QToolButton* btnSaveFile = nullptr;
    TqvStrEdit* txtSheet = nullptr;
    TqvStrEdit* txtFormFile = nullptr;
    QToolButton* btnFormFile = nullptr;
    QGroupBox* grpHomePosition = nullptr;
    TqvComboBox* cmbColumn = nullptr;
    TqvNumEdit* txtRow = nullptr;
    QGroupBox* rdoExcel = nullptr;
    QGroupBox* rdoExcelTitle = nullptr;
    QCheckBox* chkRefresh = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void createLayout();
    void connectSignals();
    void fromOptions(TDataHostKind hostKind);
    QGroupBox* radioGroup(const QString& name, const QString& caption, const QStringList& items,
                          QButtonGroup*& group);
    // A failed check: its message, and the focus to the control to mend.
    void refuse(const QString& message, QWidget* focus);

    QButtonGroup* m_mode = nullptr;
    QButtonGroup* m_title = nullptr;
};

// The save-dialog filters for workbooks: the program's workbook filter, then every file.
[[nodiscard]] QStringList ExcelFileFilters();
