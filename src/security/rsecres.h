#pragma once
// TfraSecResource: the リソース page of the login, user and role windows. It lists the
// securables of the window's scope (those the principal holds a permission on, or all),
// shows the principal's explicit permissions on the selected one in a grid of check cells
// and turns the changed cells into REVOKE, GRANT and DENY statements. The window supplies
// its reads, classes and names through ISecResourceHost.
#include "security/rsecres_load.h"

#include <QFrame>

class Connection;
class QLabel;
class QRadioButton;
class QSplitter;
class TqvListView;
class TqvStringGrid;

class ISecResourceHost {
public:
    virtual ~ISecResourceHost() = default;
    // The connection the reads run on; nullptr: the page reads nothing.
    [[nodiscard]] virtual Connection* ResourceConnection() const = 0;
    [[nodiscard]] virtual SecResourceSource ResourceSource() const = 0;
    // The principal the statements are for, as its name box holds it.
    [[nodiscard]] virtual QString ResourcePrincipal() const = 0;
    // The database of the statements' "use" head.
    [[nodiscard]] virtual QString ResourceHeadDatabase() const = 0;
    // The env of the statements (its source mode: a visible window or script output).
    [[nodiscard]] virtual ScriptEnv ResourceScriptEnv() const = 0;
    // Loads again with the display choice (asking first when there are edits).
    virtual void ResourceReload() = 0;
    // A cell left a permission other than it was loaded: the window is modified.
    virtual void ResourceModified() = 0;
};

class TfraSecResource : public QFrame {
    Q_OBJECT
public:
    TfraSecResource(ISecResourceHost& host, QWidget* parent);
    ~TfraSecResource() override;

    QWidget* pnlvisible = nullptr;
    QLabel* lblvisible = nullptr;
    QRadioButton* rdogrant = nullptr;
    QRadioButton* rdoall = nullptr;
    TqvListView* lstResource = nullptr;
    QSplitter* spl2 = nullptr;
    QLabel* pnlGrantTitle = nullptr;
    TqvStringGrid* grdGrant = nullptr;

    // Reads the securables and the permissions and fills the list; the grid is empty and
    // read-only until a securable is selected. No securable at all: "定義情報を読み込めません
    // でした。" in a visible window, then SilentAbort.
    void ShowResource();
    // Appends the statements of the changed permissions (all explicit ones in script output).
    void GetSourceGrant(QStringList& S) const;
    // The records as loaded and edited, in list order.
    [[nodiscard]] const QList<RecGrants>& Grants() const { return m_data.grants; }

    void lstResourceSelectItem();
    void grdGrantSetEditText(int col, int row, const QString& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createLayout();
    void fitListColumns();
    void fitGridColumns();
    void setCheckCells(bool editable);

    ISecResourceHost& m_host;
    SecResourceSource m_source;
    SecResourceData m_data;
    int m_current = -1;       // the record the grid shows
    bool m_filling = false;   // the grid is being filled from a record
};
