#pragma once
// TAgentForm: what the job and schedule windows share: a definition page and a source page
// whose change asks to compile a modified window first and reloads the object, the reload
// command, the window size under its own key, and user actions that report their failures.
#include "shell/qvforms.h"

#include <QString>

#include <functional>

class QTimer;
class TfraMemo;
class TqvCommandBar;
class TqvPageControl;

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

    TqvCommandBar* tolCmd = nullptr;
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
    // Runs a user's action: SilentAbort ends it quietly, other failures are shown.
    void runAction(const std::function<void()>& action);
    void showEvent(QShowEvent* event) override;

private:
    QString m_sizeKey;
    bool m_shown = false;
    QTimer* m_actionTimer = nullptr;
};
