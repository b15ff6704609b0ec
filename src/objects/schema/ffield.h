#pragma once
// TfrmField: the table-and-column window of one connection. A stay-on-top tool window that
// lists the tables, views and synonyms of a schema and the columns of the chosen ones, and
// copies their names or SELECT, INSERT and UPDATE text. The object list window keeps it in
// FieldWindow and destroys it with itself; closing only hides it.
#include "objects/schema/ffield_model.h"
#include "shell/iqvform.h"
#include "shell/shell_sql.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLineEdit;
class QListView;
class QMenu;
class QSplitter;
class QToolButton;
class TfrmMain;
class TfrmObject;
class TqvListView;
class FieldObjectModel;

class TfrmField final : public QWidget, public IQvForm {
    Q_OBJECT
public:
    // Creates the connection's window on first use, points it at the database, schema and
    // object (an empty name: no current object) and shows it with the focus in the object list.
    static TfrmField* ShowWindow(TfrmObject& AOwner, const QString& TableDatabase, const QString& TableSchema,
                                 const QString& TableName);
    ~TfrmField() override;

    // The alias of each object a column copy or SELECT names when several are selected;
    // nullopt when the user cancels. Tests answer instead of the input box.
    using AliasAsker = std::function<std::optional<QString>(const QString& object)>;
    static void SetAliasAsker(AliasAsker asker);

    // ---- IQvForm ----
    bool CloseQuery() override { return true; }
    void ReloadRequest() override;
    QWidget* OwnerForm() const override;

    QToolButton* btnCopy = nullptr;
    QToolButton* btnExit = nullptr;
    QToolButton* btnTable = nullptr;
    QToolButton* btnView = nullptr;
    QToolButton* btnSynonym = nullptr;
    QComboBox* cmbDatabase = nullptr;
    QComboBox* cmbOwner = nullptr;
    QLineEdit* txtFindTable = nullptr;
    QLineEdit* txtFindColumn = nullptr;
    QListView* lstTable = nullptr;
    TqvListView* lstColumn = nullptr;
    QSplitter* spl1 = nullptr;
    QMenu* popField = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuCopySelect = nullptr;
    QAction* mnuCopyInsert = nullptr;
    QAction* mnuCopyUpdate = nullptr;

    // The object list's entries in list order, and the selected ones.
    [[nodiscard]] QList<FieldObject> Objects() const;
    [[nodiscard]] QList<FieldObject> SelectedObjects() const;
    // Selects exactly these rows of the object list and fills the column list.
    void SelectObjects(const QList<int>& rows);

    // A toggle button was clicked, or a database or schema chosen: reload the object list.
    void chkButtonClick(QToolButton* sender);
    void lstTableClick();
    void lstColumnClick();
    void mnuCopyClick();
    void mnuCopySelectClick();
    void mnuCopyInsertClick();
    void mnuCopyUpdateClick();
    void btnExitClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    explicit TfrmField(TfrmObject& owner);
    void createActions();
    void createLayout();
    void connectSignals();
    void setUp();
    void pointAt(const QString& database, const QString& schema);
    [[nodiscard]] ServerKind server() const;
    [[nodiscard]] FieldKinds kinds() const;
    // Refills the object list; a server error is shown, and the list stays empty.
    void ReloadObjects();
    void FillColumns();
    void makeCurrent(const QString& name);
    // The selected columns, in list order.
    [[nodiscard]] QList<FieldColumn> selectedColumns() const;
    // An alias per selected object: empty for one object; nullopt when the user cancelled.
    [[nodiscard]] std::optional<QStringList> askAliases(const QList<FieldObject>& objects) const;
    void putOnClipboard(const QString& text);
    void pnlColumnResize();
    void LoadWindowSize();
    void SaveWindowSize();

    TfrmObject* FOwner;
    FieldObjectModel* m_objects = nullptr;
    QAction* m_synonymItem = nullptr;   // btnSynonym's place in its tool bar
    QList<FieldColumn> m_columns;   // the rows of lstColumn, in its order
};

// Lets the main window's "表・列" command open the window of the current connection.
void InstallFieldWindow(TfrmMain& main);
