#pragma once
// TqvForm: the base of the definition windows, the server-level tool windows and the SQL
// window. It binds the window's queries to the connection of its object list window, keeps
// the new and modified state (a modified window offers to compile before it closes), puts
// a button on the main window's task bar and writes the name prefixes of generated SQL.
#include "core/qvsub_prefix.h"
#include "shell/fobject.h"
#include "shell/iqvform.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QAction;
class TypedEdits;
class QKeyEvent;
class QMdiSubWindow;
class QTabWidget;
class QToolButton;
class Query;
class TfrmMain;

class TqvForm : public QWidget, public IQvForm {
    Q_OBJECT
public:
    // The owner decides the connection: an object list window is the owner itself; the main
    // window gives its current connection (none when the box is empty); another TqvForm
    // gives its own owner. Descendants build their controls, then call FormCreate.
    explicit TqvForm(TfrmObject& AOwner);
    explicit TqvForm(TfrmMain& AOwner);
    // A pointer, not a reference: TqvForm(TqvForm&) would be a copy constructor.
    explicit TqvForm(TqvForm* AOwner);
    ~TqvForm() override;

    TSourceMode SourceMode = smShow;

    TfrmMain& mainForm() const { return m_main; }
    // The window in the main window's multiple-document area; nullptr before ShowChild.
    QMdiSubWindow* subWindow() const;
    // Enters the window into the main window's area (once; closing it frees it), then
    // shows and activates it. FormCreate runs first when the descendant has not called it.
    // Entered, the window takes its stored size; without one, its designed size widened until
    // its tool bars show every button and its lists every column at its set width, as far
    // as the area allows.
    void ShowChild();

    TfrmObject* OwnerForm() const override { return FOwnerForm; }
    // A different owner closes every registered query and binds it to the new owner's
    // connection (none for nullptr); the same owner again changes nothing.
    void SetOwnerForm(TfrmObject* Value);
    int ObjType() const { return FObjType; }
    void SetObjType(int Value);
    bool IsNew() const { return FIsNew; }
    // Calls ChangedIsNew on every assignment, also of the value already held.
    void SetIsNew(bool Value);
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    // A compile calls it once the server has taken the object, before the window reads it
    // back: a close that asked for that compile goes ahead even when the read then fails
    // (the read tells its own failure).
    void CompileTaken() { FCompileTaken = true; }
    bool UseLowerName() const { return FUseLowerName; }
    // The first tab widget among the window's controls, found by FormCreate.
    QTabWidget* PageControl() const;

    // A query of the window or of one of its frames, bound now and on every owner change to
    // the owner's connection while holder lives (the window itself when nullptr). A frame
    // passes itself, so the registration ends before its queries are gone.
    void RegisterQuery(Query& query, QObject* holder = nullptr);

    // The task-bar button: pressed, at the far right, its hint the window caption, the
    // image of ObjType; descendants call it after setting the caption.
    void CreateTaskButton();
    QToolButton* FTaskButton() const;
    // The button's caption ("" without a button); set, a text longer than 12 characters
    // becomes its first 12 and "…".
    QString TaskCaption() const;
    void SetTaskCaption(const QString& Value);
    // Window icon and task-button image from the main window's imgMain.
    void SetObjectIcon(int ImageIndex);

    // Name prefixes of generated SQL ("[name]." or ""), by SourceMode and the script options
    // against the owner's current schema and database (Azure: no database in script text).
    [[nodiscard]] QString GetSchemaPrefix(const QString& Schema) const;
    [[nodiscard]] QString GetSchemaPrefixEx(const QString& Schema, const QString& CompareName) const;
    [[nodiscard]] QString GetDatabasePrefix(const QString& Database) const;
    [[nodiscard]] QString GetDatabasePrefixEx(const QString& Database, const QString& CompareName) const;
    [[nodiscard]] QString GetNamePrefix(const QString& Name) const;
    [[nodiscard]] NamePrefixContext namePrefixContext() const;

    // IQvForm: the main window's and the object list window's calls.
    // The window's own answer, then the compile question of a modified window; the size is
    // saved when the answer is yes.
    bool CloseQuery() override;
    void ReloadRequest() override { Reload(this); }
    void DBChange() override { DBChange(this); }

    // What descendants override; empty here.
    virtual void ChangedIsNew() {}
    virtual void Compile(QObject* Sender) { Q_UNUSED(Sender); }
    virtual void Reload(QObject* Sender) { Q_UNUSED(Sender); }
    virtual void DBChange(QObject* Sender) { Q_UNUSED(Sender); }
    virtual void LoadWindowSize() {}
    virtual void SaveWindowSize() {}

protected:
    // The second step of construction, once the descendant's controls exist and before it
    // fills them: editors take the editor settings, edit boxes lose a forced upper case
    // when UseLowerName is on, the first tab widget becomes PageControl, and LoadWindowSize
    // runs. Runs once.
    void FormCreate();
    // The descendant's own answer to a close request, asked before the compile question.
    virtual bool FormCloseQuery() { return true; }
    // Keys reach these before the focused control (as the application filter sees them);
    // true consumes the key.
    virtual bool FormKeyDown(QKeyEvent* event);
    virtual bool FormKeyUp(QKeyEvent* event);
    // The window became the active child: the owner's connection is selected in the
    // connection box (without its change handler), the menus follow and the task button
    // is pressed.
    virtual void FormActivate();

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TqvForm(TfrmMain& main, TfrmObject* owner);
    void bindQuery(Query& query) const;
    void unregisterHolder(QObject* holder);
    bool selectAdjacentPage(int step);
    // The window's own close, not the exit's or the log-off's (whose questions cover its
    // grids): the edits being typed, the window's answer and the compile question, then the
    // edits written or dropped as answered. False keeps the window: a Cancel, or a write
    // refused and told.
    bool closeAlone();
    // The same where the connection is found lost: the edits cannot be written, so only
    // closing without them (then the window's answer) or staying is offered.
    bool askCloseLost(TypedEdits& typed, const QString& label, const QString& why);
    void fitOpeningSize();

    struct RegisteredQuery {
        Query* query;
        QObject* holder;
        QMetaObject::Connection watch;   // the holder's end, when the holder is a frame
    };

    TfrmMain& m_main;
    QPointer<TfrmObject> FOwnerForm;
    int FObjType = 0;
    bool FIsNew = false;
    bool FModified = false;
    bool FCompileTaken = false;
    bool FUseLowerName = false;
    QPointer<QAction> m_taskAction;   // FTaskButton, held by the task bar
    QPointer<QTabWidget> FPageControl;
    QPointer<QMdiSubWindow> m_sub;
    std::vector<RegisteredQuery> m_queries;
    bool m_created = false;
    QSize m_openSize;           // the client size FormCreate left: designed or stored
    bool m_sizeStored = false;  // LoadWindowSize changed the designed size
};

// How much wider form must be for its tool bars to show every button in one row (a bar
// that wraps shows them all at any width) and its lists every column at its set width
// beside a vertical scroll bar; 0 when all fit. Only what shows is measured.
[[nodiscard]] int WidthShortfall(const QWidget& form);

// A top-level modal window (one built with Qt::Dialog or Qt::Window flags, freeing itself on
// close): shown centred on its screen and activated; returns once the window is gone.
void ShowModalForm(TqvForm& window);
