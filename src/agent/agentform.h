#pragma once
// TAgentForm: what the job and schedule windows share: a definition page and a source page
// whose change asks to compile a modified window first and reloads the object, the reload
// command, the window size under its own key, and user actions that report their failures.
#include "shell/qvforms.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QVBoxLayout;
class QTimer;
class TfraMemo;
class TqvCommandBar;
class TqvPageControl;

// The window size under GUI\<key>, read and written only while the window is neither
// minimised nor maximised; a missing value keeps the size.
void LoadFormSize(TqvForm& form, const QString& sizeKey);
void SaveFormSize(TqvForm& form, const QString& sizeKey);

// The connection window a main-window command acts on: the current window itself, or the
// one a current tool window belongs to; nullptr for none.
[[nodiscard]] TfrmObject* CommandOwner(QWidget* current);

class TAgentForm : public TqvForm {
    Q_OBJECT
public:
    ~TAgentForm() override;

    // Asks before dropping changes, then reloads; errors are shown.
    void Reload(QObject* Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    // Whether the page may change: a modified window asks to compile first.
    bool pagObjectChanging();
    // Loads the object with painting held, then binds the source page's editor when shown.
    void pagObjectChange();
    // Changes to the page as a click on its tab does; false when the window refused.
    bool ChangePage(int index);
    // Enables the commands by the window's state (also on a timer: grid edits set Modified
    // directly).
    virtual void UpdateActions() {}
    // The change handler of the value controls and the source editor: sets Modified unless
    // a load is filling them.
    void OnChange();

    QMenu* MergedMenu() const override { return mnuTool; }

    TqvCommandBar* tolCmd = nullptr;
    QMenu* mnuTool = nullptr;   // "<KIND>(&O)", in the main menu while the window is active
    QAction* actCompile = nullptr;
    QAction* actDelete = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actExit = nullptr;
    TqvPageControl* pagObject = nullptr;
    QWidget* tabDefine = nullptr;
    QWidget* tabSource = nullptr;
    TfraMemo* fraMemo = nullptr;

protected:
    // sizeKey: under GUI, "GUI\\JOB".
    TAgentForm(TfrmObject& owner, const QString& sizeKey);
    // Reads the object into the controls (drop: the source page shows the delete script).
    virtual void ShowDefine(bool Drop) = 0;
    // The page control with both pages around their contents; the source page holds the
    // editor frame. Call once the definition page is built.
    void createPages(QWidget* definePage);
    // An action with its image from the main window's buttons and its hint.
    [[nodiscard]] QAction* newAction(const QString& name, const QString& caption, int image, const QString& hint);
    // The compile, delete, refresh and exit commands and the window's menu (empty).
    void createCommonActions(const QString& menuCaption);
    // The window's layout with the tool bar at the top holding the actions.
    QVBoxLayout* createToolBar(const QList<QAction*>& actions);
    // A caption and a box as one panel on the tool bar.
    QWidget* addNamePanel(const QString& name, const QString& caption, QWidget* box);
    // Runs the script on the DDL road with the before-image of an existing object; true when
    // it ran through and was committed.
    bool runScript(const QStringList& script, const QString& name, bool allOrNothing);
    // After a run that went through: the after-image, the new state off, the reload. Without
    // readBack (an object created whose key could not be read) the window keeps what it sent,
    // unmodified, instead of reading it back.
    void finishCompile(const QString& name, bool readBack = true);
    // The delete command of an existing object: asks question (No as the default), runs the
    // statement, tells done and closes; a server error is told under the object not deleted
    // and the window stays.
    void deleteObject(const QString& question, const QString& statement, const QString& done);
    // The name the object's script writer reads for the source-history images: the object's
    // name by default; empty when the object cannot be named (no image is written then).
    [[nodiscard]] virtual QString HistoryName(const QString& name) const { return name; }
    // The object as the messages name it: "ジョブ Nightly", "スケジュール Weekly".
    [[nodiscard]] virtual QString ObjectText() const = 0;
    // What a failed compile says: "ジョブ Nightly を作成できませんでした。" while the object is
    // new, "… を変更できませんでした。" once it exists.
    [[nodiscard]] QString CompileFailureText() const;
    // Runs a user's action: SilentAbort ends it quietly, other failures are shown under
    // whatFailed, or under the window's caption where the action names nothing of its own.
    void runAction(const std::function<void()>& action, const QString& whatFailed = QString());
    void showEvent(QShowEvent* event) override;

    bool m_loading = false;   // a load fills the controls: no edit of the user's
    // The first load, while the window is being opened: its failure goes to the opener, which
    // tells it as every object window's ("ジョブ X を開けませんでした。" and the server's text).
    bool m_opening = false;

private:
    QString m_sizeKey;
    bool m_shown = false;
    QTimer* m_actionTimer = nullptr;
};
