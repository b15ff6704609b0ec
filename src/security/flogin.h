#pragma once
// TfrmLogin: the definition window of one server login (type 119; opened for 119 and 120).
// Its definition page edits the authentication kind, the password, the defaults and options
// and the login's user in each database; its リソース page the login's server permissions.
// Reads and scripts live in flogin_load and flogin_build, which the hidden writers use too;
// the password literals a script carries are masked on the DDL road.
#include "security/flogin_model.h"
#include "security/qvprinform.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QSplitter;
class TqvCheckBox;
class TqvStringGrid;
struct LoginContext;

class TfrmLogin final : public TqvPrincipalForm {
    Q_OBJECT
public:
    // Opens the window of the login; an empty ObjectName makes a new one. Throws SilentAbort
    // when the window is open already or the login is not there (after saying so).
    static TfrmLogin* Create(TfrmObject& owner, const QString& ObjectName, TOpenMode OpenMode);

    TfrmLogin(TfrmObject& owner, const DefinitionKind& definition, const SecurityKind& kind);
    ~TfrmLogin() override;

    QWidget* pnlPassword = nullptr;
    QRadioButton* rdoSQL = nullptr;
    QRadioButton* rdoWIN = nullptr;
    TqvStrEdit* txtPassword1 = nullptr;
    TqvStrEdit* txtPassword2 = nullptr;
    TqvComboBox* cmbLanguage = nullptr;
    TqvCheckBox* chkLogin = nullptr;
    TqvCheckBox* chkPassPolicy = nullptr;
    TqvCheckBox* chkPassPeriod = nullptr;
    TqvCheckBox* chkLock = nullptr;
    QSplitter* spl1 = nullptr;
    QWidget* pnlRight = nullptr;
    TqvStringGrid* grdUser = nullptr;

    // The login as the controls show it, its edits measured against the last load.
    [[nodiscard]] LoginDef Definition() const;

    void rdoPassClick();
    void chkLockClick();
    void cmbLanguageDropDown();
    void grdUserSelectCell(int col, int row);
    void grdUserSetEditText(int col, int row, const QString& value);

    // ISecResourceHost
    [[nodiscard]] SecResourceSource ResourceSource() const override;
    [[nodiscard]] QString ResourceHeadDatabase() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    [[nodiscard]] QString KeyDatabase() const override { return QString(); }
    bool LoadDefinition() override;
    [[nodiscard]] QString LoadFailureText() const override;
    void ShowPage(QWidget* activePage) override;
    [[nodiscard]] QStringList CreateScript() override;
    [[nodiscard]] QStringList DropScript() override;
    [[nodiscard]] QStringList AlterScript() override;
    void CheckInput() override;
    bool CheckSourceText() override;
    void DeleteObject(TfrmObject& owner) override;

private:
    void createDefinePage();
    void connectControls();
    [[nodiscard]] LoginContext context() const;
    void showLogin(const LoginDef& def);
    void applyControls();
    void fitUserColumns();
    [[nodiscard]] ServerKind server() const;
    [[nodiscard]] bool definePageActive() const;

    LoginDef m_loaded;        // as the last load read it: the base of the edits
    bool m_filling = false;   // the window itself sets the controls
};

// Registers the login window with the open dispatcher (119, 120) and its writers.
void InstallLoginWindow();
