#pragma once
// The source search: TfrmGrep asks the word, the objects and the case rule; the search
// generates each candidate's script as script output does (never a table's rows) and leaves
// in the object list the objects whose script holds the word, in candidate order.
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class TfrmObject;
class TqvStrEdit;

class TfrmGrep final : public QDialog {
    Q_OBJECT
public:
    // Shows Word and the Mode item; on "開始" true with the dialog's values (Word upper-cased
    // when CharCase is off), otherwise false and nothing changes.
    static bool ShowWindow(QString& Word, int& Mode, bool& CharCase);

    explicit TfrmGrep(QWidget* parent = nullptr);

    void btnOkClick();
    void btnCancelClick();

    TqvStrEdit* txtGrepWord = nullptr;
    QButtonGroup* rdoObject = nullptr;
    QCheckBox* chkCharCase = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// The object list's "actGrep" on list.
void actGrepExecute(TfrmObject& list);

// Registers the search as the object list's "actGrep".
void InstallSourceSearch();
