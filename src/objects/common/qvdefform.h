#pragma once
// TqvDefinitionForm: what the table, view, index, constraint, sequence, synonym, trigger and
// source windows share. A window supplies its kind, its pages and controls, its catalog
// reads and its scripts; this class builds it (refusing a second window of the same
// object), loads it, changes pages, compiles through the DDL road, reloads, deletes, prints
// and saves its script, and keeps its size.
#include "objects/common/qvdefform_sql.h"
#include "shell/qvforms.h"
#include "sqleditor/rmemo.h"

#include <QPointer>
#include <QSize>
#include <QStringList>

#include <exception>
#include <functional>
#include <utility>

class Connection;
class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;
class TfraMemo;
class TqvCommandBar;
class TqvComboBox;
class TqvPageControl;
class TqvStrEdit;
struct ScriptEnv;

class TqvDefinitionForm : public TqvForm, public IMemoFrameHost {
    Q_OBJECT
public:
    // The pages a window may have. Source, data, permission and dependency pages show what
    // only an existing object has and are hidden while the object is new.
    enum class PageRole { Define, Source, Data, Storage, Grant, Cross, Resource };

    // Builds a window W for the object: W(owner, kind, args...) builds its controls, then
    // the identity goes into the boxes, the first page is chosen by mode, the new flag is
    // set from the empty name and the object is loaded. When a window of class W already
    // shows the object it comes to the front and SilentAbort is thrown; a failure while
    // building destroys the half-built window and is thrown on.
    template <class W, class... Args>
    static W* Open(TfrmObject& owner, const DefinitionKind& kind, const DefinitionIdentity& id, TOpenMode mode,
                   Args&&... args)
    {
        return OpenUnderKey<W>(owner, kind, captionKeyOf(owner, kind, id), id, mode, std::forward<Args>(args)...);
    }
    // Open for windows whose caption is not DefinitionCaptionKey's: key is the caption an
    // open window of the object shows.
    template <class W, class... Args>
    static W* OpenUnderKey(TfrmObject& owner, const DefinitionKind& kind, const QString& key,
                           const DefinitionIdentity& id, TOpenMode mode, Args&&... args)
    {
        refuseOpenTwice(owner, W::staticMetaObject, key);
        W* window = new W(owner, kind, std::forward<Args>(args)...);
        try {
            static_cast<TqvDefinitionForm*>(window)->start(id, mode);
        } catch (...) {
            delete window;
            throw;
        }
        return window;
    }

    ~TqvDefinitionForm() override;

    [[nodiscard]] const DefinitionKind& Kind() const { return m_kind; }
    // The object as the boxes name it now (and the table an index belongs to).
    [[nodiscard]] DefinitionIdentity Identity() const;

    // ---- controls ---------------------------------------------------------------------
    TqvPageControl* pagObject = nullptr;
    QWidget* tabDefine = nullptr;
    QWidget* tabSource = nullptr;       // with addSourcePage
    TfraMemo* fraMemo = nullptr;        // on tabSource
    QWidget* pnlName = nullptr;
    TqvComboBox* cmbDatabase = nullptr;
    TqvComboBox* cmbSchema = nullptr;
    TqvStrEdit* txtName = nullptr;
    TqvCommandBar* tolCmd = nullptr;
    QLabel* lblLoadNote = nullptr;      // the status line: parts the last load could not read
    QMenu* mnuTool = nullptr;           // "<KIND>(&O)", in the main menu while active
    QMenu* MergedMenu() const override { return mnuTool; }
    QMenu* popOutput = nullptr;
    QAction* actCompile = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actDelete = nullptr;
    QAction* actDataGenerate = nullptr;  // table and view windows
    QAction* actOutput = nullptr;        // with actPrint and actSave: windows with output
    QAction* actPrint = nullptr;
    QAction* actSave = nullptr;
    QAction* actExit = nullptr;

    [[nodiscard]] QWidget* page(PageRole role) const;
    [[nodiscard]] bool pageActive(PageRole role) const;

    // ---- the shared protocol -------------------------------------------------------------
    void ChangedIsNew() override;
    // Checks, builds the active page's script, previews and runs it, then reloads. The
    // checks end in SilentAbort after their message; a failure from the run on is shown
    // here and leaves the window modified.
    void Compile(QObject* Sender) override;
    // Asks before dropping changes; errors are shown.
    void Reload(QObject* Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    // Whether the page may change: a modified window asks to compile first.
    bool pagObjectChanging();
    // Loads the object and does the active page's work, painting frozen meanwhile.
    void pagObjectChange();
    // Changes to the page as a click on its tab does; false when the window refused.
    bool ChangePage(int index);
    // The load frame: the catalog reads, the snapshots, the source editor (the DROP script
    // when drop is set) and the permission and dependency frames of the active page.
    void LoadObject(bool drop = false);
    // What the status line says of the last load: "" when every part was read.
    [[nodiscard]] QString LoadNote() const;

    void actDeleteExecute();
    void actPrintExecute();
    void actSaveExecute();
    void actDataGenerateExecute();
    void cmbDatabaseDropDown();
    virtual void cmbSchemaDropDown();
    // The source editor asks for code assist at x, y.
    void WMCodeAssist(int x, int y);
    // The change handler of the identity boxes, the comment and the source editor.
    void OnChange();
    // Enables the commands by the window's state (also on a timer, as edits of frames set
    // Modified directly).
    virtual void UpdateActions();

    // IMemoFrameHost
    [[nodiscard]] QString MemoSchemaText() const override;
    [[nodiscard]] QString MemoNameText() const override;

    // Where a save goes: asks with the proposed file and the filters; "" cancels. Tests
    // replace it; an empty function restores the file dialog.
    using SaveFileChooser = std::function<QString(QWidget* parent, const QString& proposed, const QString& filter)>;
    static void SetSaveFileChooser(SaveFileChooser chooser);
    // The test-data generator, registered by its library; the command stays disabled
    // without one.
    using DataGenerator = std::function<void(TfrmObject& owner, const DefinitionIdentity& object)>;
    static void SetDataGenerator(DataGenerator generator);

protected:
    // Builds the common controls: command bar, identity panel, page control with the
    // definition page, actions and menus. Descendants then add their own.
    TqvDefinitionForm(TfrmObject& owner, const DefinitionKind& kind);

    // The source page with its editor frame.
    QWidget* addSourcePage();
    // A page of the role with its standard caption, holding content when given.
    QWidget* addPage(PageRole role, QWidget* content = nullptr);

    // ---- what each window supplies ---------------------------------------------------------
    // The catalog query texts for the connection and the database box.
    virtual void SetQuerySQL() {}
    // The page a window opens on.
    [[nodiscard]] virtual QWidget* FirstPage(TOpenMode mode) const;
    // Reads the existing object into the controls and saves their snapshots; false when
    // the object is not there.
    virtual bool LoadDefinition() { return true; }
    // Work of the active page after a load (data, permission, dependency frames).
    virtual void ShowPage(QWidget* activePage) { Q_UNUSED(activePage); }
    // The object's scripts as items ("go" items end batches).
    [[nodiscard]] virtual QStringList CreateScript() { return {}; }
    [[nodiscard]] virtual QStringList DropScript() { return {}; }
    // What print and save write: the CREATE script unless the window says otherwise.
    [[nodiscard]] virtual QStringList OutputScript() { return CreateScript(); }
    // The names a save proposes its file by: the boxes' unless the window says otherwise.
    [[nodiscard]] virtual DefinitionIdentity OutputIdentity() const { return Identity(); }
    // The window's own compile checks, each a warning, the focus and SilentAbort.
    virtual void CheckInput() {}
    // The script of the active page. Definition and storage pages: the DROP of an existing
    // object and the CREATE; source page: the DROP and the editor's text; permission
    // page: GrantScript.
    [[nodiscard]] virtual DefinitionScript CompileScript();
    [[nodiscard]] virtual QStringList GrantScript() { return {}; }
    // After a compile ran through, before the reload.
    virtual void AfterCompile() {}
    // The drop statement of the delete command, names bracketed ("drop view [s].[v]").
    [[nodiscard]] virtual QString DropStatement() { return {}; }
    // Whether a compile that found nothing says so with the information icon (else warning).
    [[nodiscard]] virtual bool NothingToCompileIsInformation() const { return false; }
    // Whether the compile command needs Modified also on the source page.
    [[nodiscard]] virtual bool CompileNeedsModified() const { return false; }
    // Whether a page of the role is hidden while the object is new: by default the pages
    // that show what only an existing object has.
    [[nodiscard]] virtual bool PageHiddenWhileNew(PageRole role) const;
    // The caption of an existing object's window: kind " - " database "." and the
    // connection's naming of schema and name.
    [[nodiscard]] virtual QString ExistingCaption() const;
    // What a load that finds no object says in a visible window.
    [[nodiscard]] virtual QString NotFoundMessage() const;
    // The delete command's statements, run at once on the owner's connection.
    virtual void DeleteObject(TfrmObject& owner);

    // Reads the definition into the controls without marking them edited and without any
    // message; false when the object is not there.
    bool ProbeDefinition();
    // The size of a window whose size was never stored.
    void SetDesignedSize(QSize size);

    // An optional part of the load (a key list, a base object's type, the permission or
    // dependency page) that the server refused: the part stays as it is and the status line
    // says "一部の情報を読み込めませんでした: " with the server's text. Each load starts
    // without a note.
    void NotePartialLoad(const QString& serverText);
    // A line of its own on the same status line: a part the window shows without, named with
    // why.
    void NoteLoad(const QString& line);
    // Runs the read of an optional part; a server error becomes a note.
    void LoadOptionalPart(const std::function<void()>& read);

    // Runs a read of the load: a failure is told as whatFailed (or missing rights for a
    // permission error), while the window is being opened with the line that it does not
    // open, then the server's text; the load ends with SilentAbort.
    void RunLoadRead(const std::function<void()>& read, const QString& whatFailed) const;
    // What a failed read of the definition says: "テーブル sales.t の定義情報を読み込めません
    // でした。" unless the window names its reads otherwise.
    [[nodiscard]] virtual QString LoadFailureText() const;
    // The object as the messages name it: "テーブル sales.t", "ログイン app".
    [[nodiscard]] QString ObjectText() const;

    // Shows an error the way the program reports failures of a user's action, under what
    // failed ("ビュー dbo.v を変更できませんでした。").
    void ShowError(const std::exception& e, const QString& whatFailed) const;
    // Runs a user's action: SilentAbort ends it quietly, other failures are shown under
    // whatFailed, or under the window's caption where the action names nothing of its own.
    void runAction(const std::function<void()>& action, const QString& whatFailed = QString());
    // What a failed compile says: "ビュー dbo.v を作成できませんでした。" while the object is new,
    // "… を変更できませんでした。" once it exists.
    [[nodiscard]] QString CompileFailureText() const;
    // The compile's source images of the object id of type on db: a failure is told under the
    // image that was not saved ("ビュー dbo.v の変更後ソースを保存できませんでした。"), for the
    // before-image with the line that the compile did not run, and ends the compile
    // (SilentAbort).
    enum class SourceImage { Before, After };
    void SaveSourceImage(SourceImage image, Connection& db, const ScriptEnv& env, const DefinitionIdentity& id,
                         int type) const;
    // An action with its image and its "short|long" hint.
    [[nodiscard]] QAction* newAction(const QString& name, const QString& caption, int image, const QString& hint);
    // A compile check: an empty text warns with message, focuses the box and aborts.
    void requireText(QWidget* box, const QString& text, const QString& message);
    // Shows the page without asking and without loading (a check sending the user to a page).
    void setCurrentPageQuietly(QWidget* page);

    [[nodiscard]] QSize sizeHint() const override;
    void showEvent(QShowEvent* event) override;
    bool FormKeyDown(QKeyEvent* event) override;
    void FormActivate() override;

private:
    [[nodiscard]] static QString captionKeyOf(TfrmObject& owner, const DefinitionKind& kind,
                                              const DefinitionIdentity& id);
    static void refuseOpenTwice(TfrmObject& owner, const QMetaObject& windowClass, const QString& key);
    void start(const DefinitionIdentity& id, TOpenMode mode);
    void createActions();
    void createLayout();
    void connectSignals();
    void fillSourceEditor(bool drop);

    DefinitionKind m_kind;
    QString m_table;
    QList<std::pair<PageRole, QWidget*>> m_pages;
    QSize m_storedSize;
    QSize m_designedSize;
    bool m_shownOnce = false;
    bool m_pageSwitching = false;
    bool m_loading = false;
    bool m_opening = false;   // the first load, inside Open: its failure keeps the window shut
};
