#pragma once
// TfrmExecProc: runs one stored procedure or function of a database with the parameter
// values the user types, and shows every parameter's value after the run (a table
// function's rows as text).
#include "objects/schema/fexecprc_model.h"
#include "shell/qvforms.h"

#include <QDateTime>
#include <QList>
#include <QPointer>

class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class TqvCommandBar;
class TqvTreeNode;
class TqvTreeView;
struct ExecParam;

class TfrmExecProc final : public TqvForm {
    Q_OBJECT
public:
    // Opens the window for Schema.ObjectName of DataBase (ObjectType 51 or 52) and shows it.
    // An open window for the same program comes to the front instead, and SilentAbort ends
    // the call; a catalog read that fails throws its DbError and no window stays.
    static TfrmExecProc* Create(TfrmObject& AOwner, const QString& DataBase, const QString& Schema,
                                const QString& ObjectName, int ObjectType);
    // "ストアドプログラム実行 - " + schema + "." + name + " @ " + server + "." + database
    [[nodiscard]] static QString WindowKey(const QString& server, const QString& DataBase, const QString& Schema,
                                           const QString& ObjectName);
    ~TfrmExecProc() override;

    TExecStatus ExecStatus = esRunning;

    // Runs the program with the values in the list and writes the output.
    void btnExecClick();
    void btnExitClick();
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    [[nodiscard]] bool isTableFunction() const { return flg_TblFnc; }
    [[nodiscard]] TqvTreeView* lstParam() const { return m_lstParam; }
    [[nodiscard]] QLineEdit* txtParam() const { return m_txtParam; }
    [[nodiscard]] QPlainTextEdit* txtOutput() const { return m_txtOutput; }
    [[nodiscard]] QAction* actExec() const { return m_actExec; }
    [[nodiscard]] TqvCommandBar* tolCmd() const { return m_tolCmd; }
    // The parameters with the values as the list holds them now.
    [[nodiscard]] QList<ExecParam> Params() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TfrmExecProc(TfrmObject& owner, const QString& DataBase, const QString& Schema, const QString& ObjectName,
                 int ObjectType);
    void createActions();
    void createLayout();
    void connectSignals();
    void ShowParam();
    void lstParamChange();
    void pnlParamResize();
    void StorePreNode();
    void PlaceEditor(TqvTreeNode* node);
    void SelectSibling(int step);
    [[nodiscard]] ServerKind server() const;

    QString m_database;
    QString m_schema;
    QString m_name;
    int FObjType = 0;
    QString m_kind;   // the catalog type; empty when the catalog does not know the name
    bool flg_TblFnc = false;
    TqvTreeNode* FPreNode = nullptr;
    // The parameters as the catalog gave them: the list shows no precision or scale, which a
    // typed value is read against (a datetime2(3) holds three digits of a second).
    QList<ExecParam> m_loadedParams;
    bool m_shown = false;

    TqvCommandBar* m_tolCmd = nullptr;
    QAction* m_actExec = nullptr;
    QAction* m_actExit = nullptr;
    QComboBox* m_cmbDataBase = nullptr;
    QComboBox* m_cmbSchema = nullptr;
    QLineEdit* m_txtName = nullptr;
    TqvTreeView* m_lstParam = nullptr;
    QLineEdit* m_txtParam = nullptr;
    QSplitter* m_spl1 = nullptr;
    QPlainTextEdit* m_txtOutput = nullptr;
};

// Lets the shell's commands and other windows open the execution window.
void InstallExecProc();
