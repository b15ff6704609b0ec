#pragma once
// Tfrmdbselect: the modal choice of the other databases whose objects the dependency page
// follows ("参照データベース").
#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;
class TfrmObject;

class Tfrmdbselect : public QDialog {
    Q_OBJECT
public:
    // The accessible databases, checked as `chosen` says (every one when it is empty).
    Tfrmdbselect(QWidget* parent, const QStringList& databases, const QStringList& chosen);

    QLabel* lblUser = nullptr;
    QListWidget* chkUserList = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnClearAll = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    [[nodiscard]] QStringList CheckedNames() const;
    void btnOkClick();

    // Runs the chooser over the owner's accessible databases; after OK dbselectNames holds
    // the checked names in list order and the result is true. DBName is not used.
    static bool ShowWindow(TfrmObject* AOwner, const QString& DBName, QStringList& dbselectNames);

private:
    void checkAll(bool checked);
};
