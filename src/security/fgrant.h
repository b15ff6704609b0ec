#pragma once
// TfrmGrant: the object permissions of one database principal on the objects selected in an
// object list window. It lists the grantable principals, shows the chosen one's permissions
// in a check-box grid (a privilege the objects hold differently shows "―" until clicked),
// sends only what the user changed, each object in its own database, and lists every
// explicit permission on the objects, from where single ones are revoked. The rules live in
// fgrant_model, the reads in fgrant_load, the statements in fgrant_build.
#include "security/fgrant_model.h"
#include "shell/qvforms.h"

#include <vector>

class QAction;
class QLabel;
class QMenu;
class TqvCommandBar;
class TqvListView;
class TqvStringGrid;

class TfrmGrant final : public TqvForm {
    Q_OBJECT
public:
    // The editor of AOwner's selection, shown; SilentAbort when the window of that
    // connection is open already (it comes to the front).
    static TfrmGrant* Create(TfrmObject& AOwner);
    ~TfrmGrant() override;

    // Sends the grid's changes for the chosen principal to every object.
    void Compile(QObject* Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;
    [[nodiscard]] QMenu* MergedMenu() const override { return mnuObject; }

    // The owner list's selected objects, in list order.
    void GetSelectedObjects();
    void ShowUser();
    // The listed permissions of every object and the grid's rows (the last object's
    // privileges), then the chosen principal's state.
    void ShowGrant();
    void lstUserClick();
    void lstUserDblClick();
    void popRevokeClick();
    void grdGrantSetEditText(int col, int row, const QString& value);

    [[nodiscard]] const std::vector<GrantObject>& Items() const { return m_items; }
    [[nodiscard]] const GrantEdit& Edit() const { return m_edit; }
    [[nodiscard]] QString SelectedPrincipal() const;

    TqvCommandBar* tolCmd = nullptr;
    QAction* actExec = nullptr;
    QAction* actExit = nullptr;
    QAction* popRevoke = nullptr;
    QMenu* mnuObject = nullptr;
    QMenu* popObj = nullptr;
    QLabel* pnlTop = nullptr;
    QLabel* lblTopRight = nullptr;
    QLabel* pnlBottom = nullptr;
    TqvListView* lstUser = nullptr;
    TqvStringGrid* grdGrant = nullptr;
    TqvListView* lstGrant = nullptr;

protected:
    void FormActivate() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    explicit TfrmGrant(TfrmObject& owner);
    void createActions();
    void createLayout();
    void connectSignals();
    void showGrid();
    void updateActions();
    void refresh();

    QString m_database;                       // the connection's database at creation
    std::vector<GrantObject> m_items;
    std::vector<QStringList> m_privileges;    // per object
    std::vector<ObjectMarks> m_marks;         // per object, of the chosen principal
    GrantEdit m_edit;
    bool m_busy = false;                      // a load or a run: activation does not reload
    bool m_filling = false;                   // the window itself sets the grid
};

// Registers the object list's "actGrant" (with a selection).
void InstallGrantWindow();
