#pragma once
// TfrmSqlMemo: the modal editor of one job step's T-SQL command, with a parse check that
// lets the server compile the command in the step's database without running it.
#include <QDialog>
#include <QPointer>
#include <QString>

class QPushButton;
class TfrmObject;
class TqvMemo;

class TfrmSqlMemo final : public QDialog {
    Q_OBJECT
public:
    // Shows command modally over the main window; 1 (OK) or 2 (キャンセル, also when the
    // dialog is closed). Only OK replaces command, with every line reading "go" (any case)
    // turned into "go ". database "" checks in master.
    static int ShowWindow(TfrmObject& AOwner, const QString& Database, QString& AComment);

    // The parse check: USE the database, SET NOEXEC ON, each batch, SET NOEXEC OFF. The
    // first failing batch is told and ends the check; a failing USE or NOEXEC ON reaches
    // the caller after NOEXEC OFF is sent.
    void btnAnalyzeClick();

    TqvMemo* txtComment = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnAnalyze = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TfrmSqlMemo(TfrmObject& owner, const QString& database, QWidget* parent);
    void createLayout();

    QPointer<TfrmObject> m_owner;
    QString m_database;
};
