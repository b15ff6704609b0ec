#pragma once
// The logon dialog: login, password, server, database, driver and comment, the stored
// connection profiles to pick from, reorder and delete, and on success the object list
// window of the new connection.
#include "shell/flogon_model.h"

#include <QDialog>
#include <QList>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolBar;
class QTreeWidget;
class TfrmMain;

class TfrmLogon final : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog until a connection opens (true) or the user cancels (false). An
    // empty UserID fills the dialog with the last-used values; otherwise the four texts
    // (and Driver, when given) pre-fill it. A failed connect shows the error and shows the
    // dialog again with everything entered. AutoPass has no effect.
    static bool ShowWindow(TfrmMain& main, const QString& DBName, const QString& UserID, const QString& Password,
                           const QString& Server, bool AutoPass, const QString& Driver = QString());

    explicit TfrmLogon(QWidget* owner);
    ~TfrmLogon() override;

    // Fills the boxes from the given values or the last-used ones, loads the profile list
    // and restores the size.
    void Prepare(const QString& DBName, const QString& UserID, const QString& Password, const QString& Server,
                 const QString& Driver);
    // What the boxes hold; the Driver is the box's text.
    [[nodiscard]] TLogonValues values() const;
    [[nodiscard]] const QList<TLogonProfile>& profiles() const { return m_profiles; }

    // The driver choices: "FreeTDS", then every installed SQL Server driver.
    void SetDriverChoices(const QStringList& drivers);

    // Loads the profile list and fills comment and password from a profile matching the
    // boxes.
    void LoadList();
    // Saves the order and the profile as the store box says; afterLogon also saves the
    // last-used values and may create a profile.
    void SaveProfiles(bool afterLogon);
    void SaveSize();

    void actOkExecute();
    void actUpExecute();
    void actDownExecute();
    void actDelExecute();
    void actConnectionExecute();

protected:
    // The Delete key in the profile list deletes the selected profile.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    void createLayout();
    void connectSignals();
    void fillList();
    void selectRow(int row);
    int selectedRow() const;
    void PickProfile(int row);
    void chkSQLWindowClick();
    void UpdateActions();
    void moveSelected(int by);
    void setDriver(const QString& driver);
    void passwordUnavailable();

    QLineEdit* txtUserID = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLineEdit* txtServer = nullptr;
    QLineEdit* cmbDataBase = nullptr;
    QComboBox* cmbDriver = nullptr;
    QLineEdit* txtComment = nullptr;
    QCheckBox* chkSQLWindow = nullptr;
    QCheckBox* chkSave = nullptr;
    QToolBar* tolList = nullptr;
    QTreeWidget* lstUserID = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QAction* actOk = nullptr;
    QAction* actCancel = nullptr;
    QAction* actUp = nullptr;
    QAction* actDown = nullptr;
    QAction* actDel = nullptr;
    QAction* actConnection = nullptr;

    QList<TLogonProfile> m_profiles;   // one per list row, in list order
    bool m_filling = false;            // the list is being filled: no pick
};

// The logon road of the main window's first paint and its connect command.
void InstallLogon(TfrmMain& main);

// Tells the user once per secret service why no password is kept.
void ShowPasswordStorageProblemOnce();
