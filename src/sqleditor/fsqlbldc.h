#pragma once
// TfrmSQLBldConnect: edits one join of the query builder (its two columns and its operator)
// or deletes it.
#include <QDialog>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TqvSQLBuildConnect;

class TfrmSQLBldConnect final : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog modally; true when it ended with OK (the join now holds the chosen
    // columns and operator as an inner join) or with 削除 (the join is gone).
    static bool ShowWindow(TqvSQLBuildConnect* AConnect, QWidget* parent = nullptr);

    TfrmSQLBldConnect(TqvSQLBuildConnect* AConnect, QWidget* parent);
    // What ShowWindow does once the dialog has ended.
    bool Finish();

    QGroupBox* grpTable1 = nullptr;
    QGroupBox* grpTable2 = nullptr;
    QComboBox* cmbColumn1 = nullptr;
    QComboBox* cmbColumn2 = nullptr;
    QGroupBox* rdoConnectType = nullptr;
    QButtonGroup* rdoConnectTypeGroup = nullptr;   // button ids are the operator ordinals
    QPushButton* btnOk = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

private:
    void createLayout();
    void connectSignals();
    void fillFromConnect();

    TqvSQLBuildConnect* FConnect;
};
