#pragma once
// TfrmTableList: the table picker. Lists the tables, views and synonyms of one schema of
// one database on a connection window's session and hands the chosen names back as text.
#include "sqleditor/ftablelist_model.h"

#include <QDialog>
#include <QStringList>

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QToolBar;
class TfrmObject;

class TfrmTableList final : public QDialog {
    Q_OBJECT
public:
    // Shows the picker modally on AOwner's session and, when the user confirms, appends the
    // chosen names to TableList (unchanged on cancel). DataBaseName and SchemaName are
    // preselected when the lists hold them (else the session's database and schema). Multi
    // mode: one bracketed name a line, qualified by database and schema. Single mode (the
    // table window's history table): tables only, one choice, the database fixed; the
    // schema and the table come back as two lines.
    static void ShowWindow(TfrmObject& AOwner, QStringList& TableList, TableListMode Mode = TableListMode::Multi,
                           const QString& DataBaseName = QString(), const QString& SchemaName = QString());

    TfrmTableList(TfrmObject& AOwner, TableListMode Mode, const QString& DataBaseName, const QString& SchemaName,
                  QWidget* parent = nullptr);
    ~TfrmTableList() override;

    // The chosen names as ShowWindow appends them.
    [[nodiscard]] QStringList Result() const;
    // Lists the objects of the chosen database and schema; server errors reach the caller.
    void ListObjects();
    [[nodiscard]] TableListKinds Kinds() const;

    QListWidget* lstTable = nullptr;
    QToolBar* tolCmd = nullptr;
    QAction* btnOk = nullptr;
    QAction* btnExit = nullptr;
    QToolBar* tolOption = nullptr;
    QAction* btnTable = nullptr;
    QAction* btnView = nullptr;
    QAction* btnSynonym = nullptr;
    QComboBox* cmbDatabase = nullptr;
    QComboBox* cmbOwner = nullptr;
    QLineEdit* txtFindTable = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createLayout();
    void connectSignals();
    void fillBoxes(const QString& DataBaseName, const QString& SchemaName);
    void loadPlacement();
    void savePlacement();
    void kindClicked(QAction* button);
    // ListObjects for the user's actions: an error is shown, the list stays as it was.
    void listShown();

    TfrmObject& FOwner;
    TableListMode m_mode;
};
