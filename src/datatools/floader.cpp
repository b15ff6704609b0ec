// The bulk-copy window: opening, the object lists, the user's moves and choices, the checks
// before a run and the options it keeps, and the connection box.
#include "datatools/floader.h"

#include "controls/qvcomctrls.h"
#include "controls/qvimagelist.h"
#include "controls/qvmemo.h"
#include "core/qvsub.h"
#include "core/qvsub_sessiondb.h"
#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "datatools/floader_run.h"
#include "platform/db/dbquery.h"
#include "platform/text/textcodec.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/connboxes.h"
#include "sqleditor/windowsize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Turns the window's controls into one bulk-copy run in either direction. ShowWindow builds the
// window, fills it from the saved options and lists the objects of the connection's databases; the
// user's clicks and keys then change only the controls. On execution the method for the page shown
// checks the controls, asks, stores the options, packs the controls into BcpFields and
// BcpConnection and hands them to the run with a log that writes into the window's own editor.
// List items and box entries carry database, schema and name as a string list, so object names are
// read from there and not parsed out of the shown text.
constexpr int kLoaderImage = 9;
constexpr int kLoaderButtonWidth = 78;
const QString kLoaderKey = u"GUI\\LOADER"_s;
const QString kLoaderPartsRole = u"parts"_s;

// Built on first use, so it may be set before or after other statics exist. The reference lets
// SetFileChooser replace the one chooser that all windows share; while it is empty, the real
// dialogs are used.
TfrmLoader::FileChooser& fileChooser()
{
    static TfrmLoader::FileChooser chooser;
    return chooser;
}

// An installed chooser answers instead of a dialog. For a folder the filter text serves as the
// dialog's caption, since that dialog has no filters. A cancelled dialog gives an empty string,
// which the callers treat as no change.
QString askFile(TfrmLoader::FileAsk kind, const QString& filter, const QString& start, QWidget* parent)
{
    if (const TfrmLoader::FileChooser& chooser = fileChooser())
        return chooser(kind, filter, start);
    switch (kind) {
    case TfrmLoader::FileAsk::Folder:
        return QFileDialog::getExistingDirectory(parent, filter, start);
    case TfrmLoader::FileAsk::OpenFile:
    case TfrmLoader::FileAsk::Program:
        return QFileDialog::getOpenFileName(parent, QString(), start, filter);
    }
    return {};
}

// Reads the parts in the order addEntry stored them. value() gives an empty string for a missing
// position, so an item without data yields three empty parts instead of an access out of range.
BcpObject partsOf(const QListWidgetItem* item)
{
    const QStringList parts = item->data(Qt::UserRole).toStringList();
    return BcpObject{parts.value(0), parts.value(1), parts.value(2)};
}

// The parts go in before the item is added, so the item is complete when it enters the list. From
// addItem on, the list owns it.
void addEntry(QListWidget* list, const BcpObject& object)
{
    auto* item = new QListWidgetItem(bcpObjectEntry(object));
    item->setData(Qt::UserRole, QStringList{object.database, object.schema, object.name});
    list->addItem(item);
}

// Keeps the list's shown order, so the objects of an unload follow the sorting of lstSelect.
QList<BcpObject> entriesOf(const QListWidget* list)
{
    QList<BcpObject> out;
    for (int i = 0; i < list->count(); ++i)
        out << partsOf(list->item(i));
    return out;
}

// The window's log editor as the run's result log.
class MemoBcpLog final : public BcpResultLog {
public:
    // Holds only a reference: the window must live at least as long as the log, which the run
    // methods keep on their stack.
    explicit MemoBcpLog(TfrmLoader& window) : m_window(window) {}
    void appendLine(QStringView line) override
    {
        // The first line replaces the empty text, so the log does not begin with a blank line: "a"
        // and then "b" give "a\nb".
        TqvMemo& memo = *m_window.txtLog;
        if (memo.text().isEmpty())
            memo.setText(line.toString());
        else
            memo.append(u'\n' + line.toString());
    }
    void clearLog() override { m_window.txtLog->setText(QString()); }
    QStringList logLines() override
    {
        // Line ends are made uniform before splitting, so "a\r\nb" gives "a" and "b" without a
        // stray return character. An empty log gives a list of one empty line, not an empty list.
        QString text = m_window.txtLog->text();
        text.replace(u"\r\n"_s, u"\n"_s);
        return text.split(u'\n');
    }
    void setLogText(const QString& text) override { m_window.txtLog->setText(text); }
    void showLog() override
    {
        // The run writes the log now: the page must not read the last run's file into it.
        const QSignalBlocker quiet(m_window.pagLoader);
        m_window.pagLoader->setCurrentWidget(m_window.tabLog);
        // pageChanged would turn the button off on the log page, but the signal that calls it is
        // blocked here.
        m_window.btnExec->setEnabled(false);
    }

private:
    TfrmLoader& m_window;
};

} // namespace

// Applies to every window of the program from the next question on; an empty chooser brings the
// real dialogs back.
void TfrmLoader::SetFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

// Throws SilentAbort instead of returning null when it opens no new window: for an Azure
// connection, for a caption already open and when the connection box cannot be filled. Callers
// that get a pointer can use it without a check.
TfrmLoader* TfrmLoader::ShowWindow(TfrmObject& AOwner, const QList<BulkLoadItem>& objects,
                                   const std::optional<BulkLoadItem>& openAt)
{
    if (AOwner.IsAzure()) {
        MsgBox(u"Azure SQL Database の接続ではBCPを使用できません。"_s, MB_ICONWARNING);
        throw SilentAbort();
    }
    const TdmSQLServer& dm = *AOwner.dmSQLServer();
    const QString caption = LoaderCaption(dm.Login(), dm.Server(), dm.DataBase()) + AOwner.ConnectionSuffix();
    // The caption is the key that finds an open window. It must be built the same way for the
    // search and for setWindowTitle, or the same connection would get a second window.
    if (AOwner.mainForm().FindWindow<TfrmLoader>(caption, true))
        throw SilentAbort();
    auto* window = new TfrmLoader(AOwner.mainForm());
    window->CreateTaskButton();
    window->SetObjectIcon(kLoaderImage);
    window->setWindowTitle(caption);
    window->SetTaskCaption(AOwner.GetConnectInfo(QString(), QString(), false));
    // Must come before the search for the tool below, which starts from the saved path in
    // txtLoader and reads the login choice through fields().
    window->showOptions();
    if (!window->m_connections->Fill(&AOwner)) {
        // The window has not been shown yet, so it can be deleted directly.
        delete window;
        throw SilentAbort();
    }
    window->txtLoader->setText(
        FindBcpPath(window->txtLoader->text(), bcpNeedsPassword(window->fields(), window->connectionOf())));
    window->pagLoader->setCurrentWidget(window->TabLoad);
    window->ShowChild();
    // The window is shown before the listing, so an error thrown by a database leaves it open with
    // the entries read so far. The preselection and the opening position are then skipped.
    window->ListObjects();
    // Takes its entries out of lstAll, so it runs before openListsAt looks for the current object
    // there.
    window->preselect(objects);
    if (openAt)
        window->openListsAt(*openAt);
    return window;
}

// The order matters: the controls must exist before the connection object receives its box, and
// both must exist before connectSignals uses them. The signals are connected before any option is
// shown, so showOptions already triggers txtLoaderChange.
TfrmLoader::TfrmLoader(TfrmMain& main) : TqvForm(main)
{
    setObjectName(u"frmLoader"_s);
    resize(640, 520);
    createLayout();
    m_connections = new ServerWindowConnections(*this, cmbDBName, NoAzure);
    connectSignals();
    FormCreate();
}

TfrmLoader::~TfrmLoader() = default;

// Format and data file, the row range, the quoted switch and Windows authentication are not filled
// from the options; a new window starts with these at their defaults.
void TfrmLoader::showOptions()
{
    const TLoadOption& o = LoadOption;
    txtSaveDir->setText(o.SaveDir);
    chkCtlFile->setChecked(o.WriteCtlFile);
    chkDataFile->setChecked(o.WriteDataFile);
    txtLogFile->setText(o.LogFile);
    txtBadFile->setText(o.BadFile);
    txtUserID->setText(o.UserID);
    txtPass->setText(o.Pass);
    txtErrors->setText(LoaderNumberText(o.Errors));
    txtRows->setText(LoaderNumberText(o.Rows));
    txtBindSize->setText(LoaderNumberText(o.BindSize));
    chkBackground->setChecked(o.Background);
    // Set after chkCtlFile, because the change signal unticks that box for a tool that writes no
    // format files. In the other order the saved tick would end up in a disabled box.
    txtLoader->setText(o.Loader);
    // The stored login alone decides: a blank one, or one of spaces only, means the current user.
    const bool specify = !o.UserID.trimmed().isEmpty();
    (specify ? rdoSpecifyUser : rdoCurrentUser)->setChecked(true);
    // setChecked does not emit clicked, so the dependent controls are brought in line by hand.
    // With a blank stored login this also empties the password field filled above.
    rdoUserIDClick();
}

// With load false the stored format and data file keep their earlier values, since an unload does
// not use them.
void TfrmLoader::storeOptions(bool load)
{
    TLoadOption& o = LoadOption;
    o.SaveDir = txtSaveDir->text();
    // Off only because the tool writes no format files: the choice stays for a tool that does.
    if (chkCtlFile->isEnabled())
        o.WriteCtlFile = chkCtlFile->isChecked();
    o.WriteDataFile = chkDataFile->isChecked();
    if (load) {
        o.ControlFile = txtControlFile->text();
        o.DataFile = txtDataFile->text();
    }
    o.LogFile = txtLogFile->text();
    o.BadFile = txtBadFile->text();
    o.Windows = chkSQLWindow->isChecked();
    o.UserID = txtUserID->text();
    o.Pass = txtPass->text();
    o.FirstRow = LoaderNumber(txtFirstRow->text());
    o.LastRow = LoaderNumber(txtLastRow->text());
    o.Errors = LoaderNumber(txtErrors->text());
    o.Rows = LoaderNumber(txtRows->text());
    o.BindSize = LoaderNumber(txtBindSize->text());
    o.Quoted = chkQuoted->isChecked();
    o.Background = chkBackground->isChecked();
    o.Loader = txtLoader->text();
    try {
        SaveOptions();
    } catch (const std::exception& e) {
        // The run goes on with the fields as they are; the program's save at exit tries again.
        ShowErrorBox(e, u"設定を保存できませんでした。"_s);
    }
}

// Also runs when another connection is chosen in the box. Lists and box are emptied first, so
// nothing of the previous connection stays, even when there is no owner and the method ends early.
void TfrmLoader::ListObjects()
{
    TfrmObject* owner = OwnerForm();
    const WaitCursor wait;
    {
        const QSignalBlocker quiet(cmbObject);
        lstSelect->clear();
        lstAll->clear();
        cmbObject->clear();
    }
    if (!owner)
        return;
    QStringList databases;
    // The names are copied out and the query closed first, so the loop over the databases does not
    // open its queries inside the rows of this one.
    RunRead(
        [&] {
            Query& q = owner->OpenSQL(LoaderDatabaseListSql());
            for (int row = 0; row < q.loadedCount(); ++row)
                databases << q.cellText(row, 0).toString();
            q.close();
        },
        u"データベース一覧を読み込めませんでした。"_s);
    const int version = owner->DBVer();
    // Copies all rows and closes the query before any control is touched. Each object then goes
    // both into lstAll and into the load page's box, whose entries stay when an object later moves
    // to lstSelect.
    const auto read = [&](const QString& sql) {
        Query& q = owner->OpenSQL(sql);
        QList<BcpObject> found;
        // The listing queries must return database, schema and name in this column order, because
        // the columns are taken by position.
        for (int row = 0; row < q.loadedCount(); ++row)
            found << BcpObject{q.cellText(row, 0).toString(), q.cellText(row, 1).toString(), q.cellText(row, 2).toString()};
        q.close();
        const QSignalBlocker quiet(cmbObject);
        for (const BcpObject& object : found) {
            addEntry(lstAll, object);
            cmbObject->addItem(bcpObjectEntry(object), QStringList{object.database, object.schema, object.name});
        }
    };
    // With sorting on, each added item would be put in its place one by one. Sorting once at the
    // end is cheaper for thousands of entries.
    lstAll->setSortingEnabled(false);
    // Runs when the method is left by an exception too, so a partial listing is also sorted and
    // sorting does not stay off.
    const auto sortAgain = qScopeGuard([this] {
        lstAll->setSortingEnabled(true);
        lstAll->sortItems();
        const QSignalBlocker quiet(cmbObject);
        cmbObject->model()->sort(0);
        // The box offers the objects; the load proposes its own until one is chosen.
        cmbObject->setCurrentIndex(-1);
    });
    // Each database is read after its use line, on the session every window shares; the
    // session goes back where it was, on the way out of a failure too.
    SessionDatabaseKeeper keeper(owner->dmSQLServer()->Connection());
    for (const QString& database : std::as_const(databases)) {
        RunRead(
            [&] {
                read(LoaderObjectListSql(database, version, Option.ShowSysObj));
                // An empty text means that this database needs no second query.
                const QString views = LoaderSystemViewSql(database, version, Option.ShowSysObj);
                if (!views.isEmpty())
                    read(views);
            },
            u"データベース %1 のオブジェクト一覧を読み込めませんでした。"_s.arg(database));
    }
    keeper.restore();
}

// Moves the wanted objects from lstAll to lstSelect, so an object stands in one list at a time.
// Objects that PreselectedObjects does not return are passed over without a message.
void TfrmLoader::preselect(const QList<BulkLoadItem>& objects)
{
    QList<BcpObject> wanted;
    for (const BulkLoadItem& item : objects)
        wanted << BcpObject{item.database, item.schema, item.name};
    const QList<BcpObject> kept = PreselectedObjects(wanted, entriesOf(lstAll));
    for (const BcpObject& object : kept) {
        const QList<QListWidgetItem*> found = lstAll->findItems(bcpObjectEntry(object), Qt::MatchExactly);
        for (QListWidgetItem* item : found) {
            // The shown text only narrows the search; the three stored parts decide which item is
            // moved.
            if (item->data(Qt::UserRole).toStringList() == QStringList{object.database, object.schema, object.name}) {
                // takeItem gives up the ownership of the item and addItem hands it to the other
                // list. The loop stops after it, so each object moves at most one item.
                lstSelect->addItem(lstAll->takeItem(lstAll->row(item)));
                break;
            }
        }
    }
}

// Thousands of objects over all databases: the lists open at the one the user had selected
// (compared without regard to case, as the preselection does), which is made current but not
// chosen.
void TfrmLoader::openListsAt(const BulkLoadItem& object)
{
    const QString entry = bcpObjectEntry(BcpObject{object.database, object.schema, object.name});
    if (const QList<QListWidgetItem*> found = lstAll->findItems(entry, Qt::MatchFixedString); !found.isEmpty()) {
        // NoUpdate makes the item current without selecting it, so the add button does not move it
        // unless the user selects it.
        lstAll->setCurrentItem(found.front(), QItemSelectionModel::NoUpdate);
        lstAll->scrollToItem(found.front(), QAbstractItemView::PositionAtCenter);
    }
    const int inBox = cmbObject->findText(entry, Qt::MatchFixedString);
    // Keeps the box's own spelling and not the caller's, because the box later looks this text up
    // with regard to case. Without a match it is empty and the box opens as usual.
    m_listStart = inBox >= 0 ? cmbObject->itemText(inBox) : QString();
}

// Works from the end, because takeItem shifts the later items down. With items 1 and 2 selected,
// taking 1 first would move item 2 to position 1, and a rising index would skip it. This hands the
// items over in reverse, and the sort at the end puts them in order.
void TfrmLoader::moveEntries(QListWidget* from, QListWidget* to, bool all)
{
    for (int i = from->count() - 1; i >= 0; --i) {
        if (all || from->item(i)->isSelected())
            to->addItem(from->takeItem(i));
    }
    to->sortItems();
}

void TfrmLoader::btnInsAllClick()
{
    moveEntries(lstAll, lstSelect, true);
}

// Enter in lstAll and a double click there come here too. It moves every selected item, and
// nothing when none is selected.
void TfrmLoader::btnInsClick()
{
    moveEntries(lstAll, lstSelect, false);
}

// The way back for the selected entries, also reached by the Delete key and a double click in
// lstSelect.
void TfrmLoader::btnDelClick()
{
    moveEntries(lstSelect, lstAll, false);
}

void TfrmLoader::btnDelAllClick()
{
    moveEntries(lstSelect, lstAll, true);
}

// Windows authentication can be chosen only for a specified user. For the current user the tick
// and both texts are cleared first, so chkSQLWindowClick then sees the final state and only has to
// disable the fields.
void TfrmLoader::rdoUserIDClick()
{
    const bool specify = rdoSpecifyUser->isChecked();
    chkSQLWindow->setEnabled(specify);
    if (!specify) {
        chkSQLWindow->setChecked(false);
        txtUserID->clear();
        txtPass->clear();
    }
    chkSQLWindowClick();
}

// Login and password are open only for a specified user without Windows authentication. Ticking
// that box empties both, so no typed login stays behind in disabled fields and reaches the run.
void TfrmLoader::chkSQLWindowClick()
{
    const bool typed = rdoSpecifyUser->isChecked() && !chkSQLWindow->isChecked();
    if (!typed && chkSQLWindow->isChecked()) {
        txtUserID->clear();
        txtPass->clear();
    }
    for (QWidget* control : std::initializer_list<QWidget*>{lblUserID, txtUserID, lblPass, txtPass})
        control->setEnabled(typed);
}

// An empty part of the proposal leaves its control as it is. The proposed data file is remembered,
// so that txtControlFileExit can tell it from a name the user gave.
void TfrmLoader::applyProposal(const LoaderProposal& proposal)
{
    if (!proposal.dataFile.isEmpty()) {
        txtDataFile->setText(proposal.dataFile);
        m_proposedDataFile = proposal.dataFile;
    }
    if (!proposal.object.isEmpty())
        cmbObject->setEditText(proposal.object);
    if (!proposal.logFile.isEmpty())
        txtLogFile->setText(proposal.logFile);
}

// For example, a first format file proposed a.dat and the field still holds it: the next format
// file is handled as if no data file were given. Had the user typed c.dat, that name would be
// passed on.
void TfrmLoader::txtControlFileExit()
{
    // A data file that an earlier format file proposed is not the user's choice: it follows.
    const QString data = txtDataFile->text() == m_proposedDataFile ? QString() : txtDataFile->text();
    applyProposal(ProposeFromFile(txtControlFile->text(), true, data, cmbObject->currentText(), txtLogFile->text(),
                                  LoadOption.LogFile, Option.TempDir));
}

// The data file is both the source of the proposal and the present data file; false marks that the
// source is not a format file.
void TfrmLoader::txtDataFileExit()
{
    applyProposal(ProposeFromFile(txtDataFile->text(), false, txtDataFile->text(), cmbObject->currentText(),
                                  txtLogFile->text(), LoadOption.LogFile, Option.TempDir));
}

void TfrmLoader::btnExpFileClick()
{
    const QString folder = askFile(FileAsk::Folder, u"出力先を選択して下さい。"_s, txtSaveDir->text(), this);
    if (!folder.isEmpty())
        txtSaveDir->setText(folder);
}

void TfrmLoader::btnLoadFileClick()
{
    const QString file = askFile(FileAsk::OpenFile, u"フォーマットファイル(*.fmt) (*.fmt);;すべてのファイル(*.*) (*)"_s,
                                 txtControlFile->text(), this);
    if (file.isEmpty())
        return;
    txtControlFile->setText(file);
    // setText does not emit editingFinished, so the proposals are asked for by hand.
    txtControlFileExit();
}

void TfrmLoader::btnDataFileClick()
{
    const QString file = askFile(FileAsk::OpenFile, u"データファイル(*.dat) (*.dat);;すべてのファイル(*.*) (*)"_s,
                                 txtDataFile->text(), this);
    if (file.isEmpty())
        return;
    txtDataFile->setText(file);
    txtDataFileExit();
}

// Only a file picked here is checked for being executable at once; a typed path is checked when a
// run starts.
void TfrmLoader::btnLoaderPgmClick()
{
    const QString file = askFile(FileAsk::Program, u"すべてのファイル(*) (*)"_s, txtLoader->text(), this);
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    if (!info.isFile() || !info.isExecutable()) {
        MsgBox(u"実行できるファイルを指定して下さい。"_s, MB_ICONWARNING);
        return;
    }
    txtLoader->setText(file);
}

// Runs on every change of the text, also on one made by code. Returning to a tool that writes
// format files enables the box again but does not tick it.
void TfrmLoader::txtLoaderChange()
{
    const bool formats = bcpWritesFormatFiles(txtLoader->text());
    chkCtlFile->setEnabled(formats);
    if (!formats)
        chkCtlFile->setChecked(false);
}

bool TfrmLoader::refuseWhatTheToolCannotDo(bool unload)
{
    // The missing tool is reported first, before bcpRefused judges what is asked of it.
    if (!BcpToolExists(txtLoader->text())) {
        refuse(u"使用ツールが見つかりません。"_s, TabLoad, txtLoader);
        return true;
    }
    const BcpRefused refused = bcpRefused(fields(), connectionOf(), unload);
    switch (refused) {
    case BcpRefused::Nothing:
        return false;
    case BcpRefused::NoFileKind:
    case BcpRefused::NoFormatFiles:
        // A disabled box cannot take the focus, so the data file box gets it when the tool writes
        // no format files.
        refuse(bcpRefusalText(refused), tabUnload, chkCtlFile->isEnabled() ? chkCtlFile : chkDataFile);
        return true;
    case BcpRefused::NoSafePassword:
        refuse(bcpRefusalText(refused), TabLoad, txtLoader);
        return true;
    }
    return false;
}

// The page is switched before the focus is set, so the field is visible when it receives it.
void TfrmLoader::refuse(const QString& text, QWidget* page, QWidget* field)
{
    MsgBox(text, MB_ICONWARNING);
    pagLoader->setCurrentWidget(page);
    field->setFocus();
}

// The page shown decides the direction. On the log page nothing happens, and the button is
// disabled there.
void TfrmLoader::btnExecClick()
{
    if (pagLoader->currentWidget() == tabUnload)
        runUnload();
    else if (pagLoader->currentWidget() == TabLoad)
        runLoad();
}

// The checks change nothing. Only after the user agrees is the folder created, and only after that
// are the options stored, so a folder that cannot be created is not saved. The question's default
// button is No.
void TfrmLoader::runUnload()
{
    if (txtSaveDir->text().trimmed().isEmpty())
        return refuse(u"保存先ディレクトリ名を入力して下さい。"_s, tabUnload, txtSaveDir);
    // The focus goes to lstAll, since objects are picked there and lstSelect is empty.
    if (lstSelect->count() == 0)
        return refuse(u"対象ファイルを選択して下さい。"_s, tabUnload, lstAll);
    // The tool field stands on the load page, so a failed tool check leads there from an unload
    // too.
    if (txtLoader->text().trimmed().isEmpty())
        return refuse(u"使用ツールを指定して下さい。"_s, TabLoad, txtLoader);
    if (refuseWhatTheToolCannotDo(true))
        return;
    if (MsgBox(u"データベースの内容をファイルに書き込みます。よろしいですか？"_s,
               MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // The result is written back to the field, so the folder created, the option stored and the
    // run all use the same path.
    txtSaveDir->setText(LoaderSaveFolder(txtSaveDir->text()));
    if (!QDir().mkpath(txtSaveDir->text())) {
        MsgBox(u"フォルダを作成できません。\n"_s + txtSaveDir->text(), MB_ICONWARNING);
        return;
    }
    storeOptions(false);
    MemoBcpLog log(*this);
    RunUnload(fields(), connectionOf(), log);
}

// A format file is optional, but one that is named must exist; the data file is required. Names
// are trimmed for the checks as fields() trims them for the run, so both mean the same file.
void TfrmLoader::runLoad()
{
    const QString format = txtControlFile->text().trimmed();
    if (!format.isEmpty() && !QFileInfo::exists(format))
        return refuse(u"フォーマットファイルが見つかりません。"_s, TabLoad, txtControlFile);
    if (txtDataFile->text().trimmed().isEmpty())
        return refuse(u"データファイル名を入力して下さい。"_s, TabLoad, txtDataFile);
    if (!QFileInfo::exists(txtDataFile->text().trimmed()))
        return refuse(u"データファイルが見つかりません。"_s, TabLoad, txtDataFile);
    if (txtLoader->text().trimmed().isEmpty())
        return refuse(u"使用ツールを指定して下さい。"_s, TabLoad, txtLoader);
    if (refuseWhatTheToolCannotDo(false))
        return;
    if (MsgBox(u"ファイルの内容をデータベースに読み込みます。よろしいですか？"_s,
               MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    storeOptions(true);
    MemoBcpLog log(*this);
    RunLoad(fields(), connectionOf(), log);
}

// A snapshot of the controls at the moment of the call. Numbers go as text, so a blank field stays
// blank and does not become 0. Login and password are not trimmed, because a space may belong to
// them.
BcpFields TfrmLoader::fields() const
{
    BcpFields f;
    f.tool = txtLoader->text().trimmed();
    f.outputFolder = txtSaveDir->text();
    f.objects = entriesOf(lstSelect);
    f.writeFormat = chkCtlFile->isChecked();
    f.writeData = chkDataFile->isChecked();
    // An object chosen from the box goes with each part bracketed; a typed one as typed.
    f.target = cmbObject->currentText();
    // Typed text equal to an entry counts as chosen; a difference in case alone makes it a typed
    // name.
    const int chosen = cmbObject->findText(f.target, Qt::MatchExactly);
    if (chosen >= 0) {
        const QStringList parts = cmbObject->itemData(chosen).toStringList();
        f.target = bcpObjectArgument(BcpObject{parts.value(0), parts.value(1), parts.value(2)});
    }
    f.formatFile = txtControlFile->text().trimmed();
    f.dataFile = txtDataFile->text().trimmed();
    f.logFile = txtLogFile->text().trimmed();
    f.badFile = txtBadFile->text().trimmed();
    f.firstRow = txtFirstRow->text().trimmed();
    f.lastRow = txtLastRow->text().trimmed();
    f.errors = txtErrors->text().trimmed();
    f.rows = txtRows->text().trimmed();
    f.packetSize = txtBindSize->text().trimmed();
    f.currentUser = rdoCurrentUser->isChecked();
    f.windowsAuth = chkSQLWindow->isChecked();
    f.login = txtUserID->text();
    f.password = txtPass->text();
    f.background = chkBackground->isChecked();
    return f;
}

// Describes the connection the window belongs to, while the login typed in the window travels in
// BcpFields. Without an owner the result keeps its default values.
BcpConnection TfrmLoader::connectionOf() const
{
    BcpConnection c;
    if (const TfrmObject* owner = OwnerForm()) {
        const TdmSQLServer& dm = *owner->dmSQLServer();
        c.server = dm.Server();
        c.login = dm.Login();
        c.password = dm.Password();
        c.integrated = owner->g_Win_Attest;
    }
    return c;
}

// Entering the log page reads the named log file anew and replaces the text shown. A blank name or
// a disabled window leaves the text alone.
void TfrmLoader::pageChanged(int index)
{
    const bool log = pagLoader->widget(index) == tabLog;
    btnExec->setEnabled(!log);
    if (!log || !isEnabled() || txtLogFile->text().trimmed().isEmpty())
        return;
    try {
        txtLog->setText(readTextFile(txtLogFile->text().trimmed(), OptionEncoding()));
    } catch (const std::exception&) {
        // A log the tool has not written (yet) leaves the page as it is.
    }
}

void TfrmLoader::btnExitClick()
{
    // Inside the main window's area the surrounding frame is closed; a window without a frame
    // closes itself.
    if (QMdiSubWindow* sub = subWindow())
        sub->close();
    else
        close();
}

void TfrmLoader::DBChange(QObject* Sender)
{
    Q_UNUSED(Sender);
    (void)m_connections->DBChange();
}

// Uses the same key as SaveWindowSize; the two must stay equal or a stored size is not found
// again.
void TfrmLoader::LoadWindowSize()
{
    (void)LoadNormalWindowSize(*this, kLoaderKey);
}

void TfrmLoader::SaveWindowSize()
{
    SaveNormalWindowSize(*this, kLoaderKey);
}

void TfrmLoader::showEvent(QShowEvent* event)
{
    TqvForm::showEvent(event);
    // Show events can come again, for example after the window was hidden; the widths are set on
    // the first only.
    if (m_shown)
        return;
    m_shown = true;
    for (QToolButton* button : {btnExec, btnExit})
        button->setMinimumWidth(kLoaderButtonWidth);
}

// Returning true ends the key press here, so the list does not act on it as well. Both the main
// Enter key and the keypad's are covered; other keys take the usual way.
bool TfrmLoader::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == lstAll && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            btnInsClick();
            return true;
        }
        if (watched == lstSelect && key == Qt::Key_Delete) {
            btnDelClick();
            return true;
        }
    }
    return TqvForm::eventFilter(watched, event);
}

void InstallLoaderWindow(TfrmMain& main)
{
    main.SetWindowOpener(u"actAdminLoad"_s, [](QWidget* current) {
        // Gives null for any other kind of window and for no window at all, so the owner is looked
        // up again further down.
        TfrmObject* owner = dynamic_cast<TfrmObject*>(current);
        // From the object list the window opens at the object selected there.
        std::optional<BulkLoadItem> openAt;
        if (const TqvListView* list = owner ? owner->lstObject() : nullptr; list && list->Selected() >= 0) {
            const TqvListItem& item = list->item(list->Selected());
            openAt = BulkLoadItemOf(item.subItems.value(0), item.subItems.value(1), item.caption);
        }
        // A window that is not the object window leads to its connection through its own owner. No
        // object is passed then, and without an owner the action does nothing.
        if (!owner)
            if (auto* form = dynamic_cast<TqvForm*>(current))
                owner = form->OwnerForm();
        if (owner)
            TfrmLoader::ShowWindow(*owner, {}, openAt);
    });
    // These objects are preselected for the unload, while the menu action passes none and only
    // positions the lists.
    TfrmObject::SetBulkLoadOpener([](TfrmObject& window, const QList<BulkLoadItem>& objects) {
        TfrmLoader::ShowWindow(window, objects);
    });
}
