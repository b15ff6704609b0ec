#pragma once
// TfrmUser: the definition window of one database user (type 3; opened for 2 and 3). Its
// definition page edits the login the user is mapped to, its default schema and the schemas
// it owns; its リソース page its permissions on the database's users and schemas. Reads and
// scripts live in fuser_load and fuser_build, which the hidden writers use too.
#include "security/fuser_model.h"
#include "security/qvprinform.h"

class QSplitter;
class TqvStringGrid;

class TfrmUser final : public TqvPrincipalForm {
    Q_OBJECT
public:
    // Opens the window of the user; an empty ObjectName makes a new one. Throws SilentAbort
    // when the window is open already or the user is not there (after saying so).
    static TfrmUser* Create(TfrmObject& owner, const QString& Database, const QString& ObjectName, TOpenMode OpenMode);

    TfrmUser(TfrmObject& owner, const DefinitionKind& definition, const SecurityKind& kind);

    QWidget* pnlLogin = nullptr;
    TqvComboBox* cmbLogin = nullptr;
    QWidget* pnlDefSchema = nullptr;
    TqvComboBox* cmbDefSchema = nullptr;
    QSplitter* spl1 = nullptr;
    QWidget* pnlRight = nullptr;
    TqvStringGrid* grdSchema = nullptr;

    // The user as the controls show it.
    [[nodiscard]] UserDef Definition() const;
    void grdSchemaSetEditText(int col, int row, const QString& value);

    // ISecResourceHost
    [[nodiscard]] SecResourceSource ResourceSource() const override;
    [[nodiscard]] QString ResourceHeadDatabase() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool LoadDefinition() override;
    void ShowPage(QWidget* activePage) override;
    [[nodiscard]] QStringList CreateScript() override;
    [[nodiscard]] QStringList DropScript() override;
    [[nodiscard]] QStringList AlterScript() override;
    void CheckInput() override;
    void DeleteObject(TfrmObject& owner) override;

private:
    void createDefinePage();
    void showUser(const UserDef& def);
    void fitColumns();
    void databaseChosen();
    [[nodiscard]] ServerKind server() const;

    UserDef m_loaded;
    bool m_filling = false;
};

// Registers the user window with the open dispatcher (2, 3) and its writers.
void InstallUserWindow();
