// The database window between its model and its controls: preparing, loading, the snapshot,
// the new and existing layouts, page changes and the change handlers.
#include "admin/fdb.h"

#include "admin/adminsession.h"

#include "admin/fdb_build.h"
#include "admin/fdb_load.h"
#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/rgrant.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"
#include "sqleditor/rmemo.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

void setTabShown(QTabWidget* tabs, QWidget* page, bool shown)
{
    tabs->setTabVisible(tabs->indexOf(page), shown);
}

// An index of -1 leaves the box without a selection. Filling can raise change signals, so callers
// run it with m_loading set.
void fillBox(QComboBox* box, const QStringList& entries, int index)
{
    box->clear();
    box->addItems(entries);
    box->setCurrentIndex(index);
}

// Rows of texts into a grid under its header, with the empty row for a new entry last.
void fillGrid(TqvStringGrid* grid, const QList<QStringList>& rows)
{
    grid->Clear();
    // Two more than the data: the header and the empty last row. Three files make five grid rows.
    grid->setRowCount(int(rows.size()) + 2);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid->setCells(c, r + 1, rows[r][c]);
}

// The rows above the empty last row.
QList<QStringList> gridRows(const TqvStringGrid* grid)
{
    QList<QStringList> rows;
    // Starts below the header and stops before the last row, so with five grid rows it returns
    // rows 1 to 3. This undoes fillGrid and holds only for grids that end in an empty row.
    for (int r = 1; r < grid->RowCount() - 1; ++r)
        rows << grid->Rows(r).mid(0, grid->ColCount());
    return rows;
}

} // namespace

// Fills the window with the values of a new database even when a name is given; for an existing
// one ShowDefine reads the real definition afterwards.
void Tfrmdb::prepare(const QString& schema, const QString& name)
{
    // Keeps OnChange and txtNameChange quiet while the controls are filled, and restores the
    // former value on any exit.
    const QScopedValueRollback loading(m_loading, true);
    chkAutoExt->setChecked(true);
    rdoExtMB->setChecked(true);
    rdoMaxUnlimited->setChecked(true);
    txtName->setText(name);
    G_UserName = schema;
    const TdmSQLServer& dm = *OwnerForm()->dmSQLServer();
    DatabaseDef def;
    loadDatabaseChoices(dm.Connection(), m_server, dm.Login(), dm.DataBase(), def);
    // Works on the definition that loadDatabaseChoices has just filled. The name and owner are set
    // after it, so they have the last word.
    newDatabase(m_server, def);
    def.name = name;
    G_RootDir = def.rootDir;
    // The schema becomes owner only if it is among the server's logins; otherwise the owner
    // already in def stays.
    if (!schema.isEmpty() && def.ownerChoices.contains(schema))
        def.owner = schema;
    m_loaded = def;
    showModel(def);
    // Comes after showModel, which sets the enabled state of the access buttons and the full-text
    // box itself; the Azure layout then switches its list of controls off.
    applyServerLayout();
    pagObject->setCurrentWidget(tabDefine);
    // An empty name is what makes the window one for a new database.
    SetIsNew(name.isEmpty());
}

void Tfrmdb::applyServerLayout()
{
    const bool azure = m_server.azure;
    pnlAzure->setVisible(azure);
    pnlAll->setVisible(!azure);
    setTabShown(pagObject, tabFileGrp, !azure);
    // Version 9 is the border between the two option pages: below it the fixed check boxes show,
    // from it the grid does. Containment needs 11 on top of that.
    const bool grid = m_server.serverVer >= 9;
    pnlVersion8->setVisible(!grid);
    grdSetting->setVisible(grid);
    lblContainment->setVisible(grid && m_server.serverVer >= 11);
    cmbContainment->setVisible(grid && m_server.serverVer >= 11);
    if (!azure)
        return;
    // On Azure these controls may still show values but take no input. The explicit QWidget* list
    // lets controls of different classes share one loop.
    for (QWidget* control : std::initializer_list<QWidget*>{
             ChkAccess, radbtnsingle, radbtndbowner, chkReadOnly, cmbBkMode, chkAnsiNull, chkTrigger, chkAutoUpdate,
             chkPageVerify, chkAutoClose, chkAutoShrink, chkAutoCreate, chkQuote, cmbGokan, cmbUser, cmbSyogoAzure,
             chkFullTextIndexAzure, grdSetting, cmbContainment})
        control->setEnabled(false);
}

// ---- model and controls -----------------------------------------------------------------------

void Tfrmdb::showModel(const DatabaseDef& def)
{
    cmbUser->clear();
    // Sorted in a copy, so the model's own list keeps its order.
    QStringList owners = def.ownerChoices;
    owners.sort(Qt::CaseInsensitive);
    cmbUser->addItems(owners);
    // Set as text rather than by index, so an owner missing from the list still shows.
    cmbUser->setEditText(def.owner);
    // indexOf gives -1 for a collation the list lacks, which leaves the box without a selection.
    fillBox(cmbSyogo, def.collations, int(def.collations.indexOf(def.collation)));
    chkFullTextIndex->setChecked(def.fullText);
    chkFullTextIndex->setEnabled(def.fullTextInstalled);
    // The Azure box selects its first entry whatever def.collation says.
    fillBox(cmbSyogoAzure, def.collations, def.collations.isEmpty() ? -1 : 0);
    chkFullTextIndexAzure->setChecked(def.fullText);
    cmbSize->setCurrentIndex(def.azureSizeIndex);
    cmbEdition->setCurrentIndex(def.azureEditionIndex);
    showFiles(def.files);
    showFileGroups(def.fileGroups);

    // Access 0 clears the box and disables both buttons, yet the second button is still checked,
    // so one is ready when the box is ticked. 1 checks radbtnsingle, 2 radbtndbowner.
    ChkAccess->setChecked(def.access != 0);
    radbtnsingle->setEnabled(def.access != 0);
    radbtndbowner->setEnabled(def.access != 0);
    (def.access == 1 ? static_cast<QRadioButton*>(radbtnsingle) : radbtndbowner)->setChecked(true);
    chkReadOnly->setChecked(def.readOnly);
    chkAnsiNull->setChecked(def.ansiNullDefault);
    chkTrigger->setChecked(def.recursiveTriggers);
    chkAutoUpdate->setChecked(def.autoUpdateStatistics);
    chkPageVerify->setChecked(def.pageVerify);
    chkAutoClose->setChecked(def.autoClose);
    chkAutoShrink->setChecked(def.autoShrink);
    chkAutoCreate->setChecked(def.autoCreateStatistics);
    chkQuote->setChecked(def.quotedIdentifier);
    fillBox(cmbBkMode, RecoveryEntries(), def.recoveryIndex);
    fillBox(cmbGokan, def.compatEntries, def.compatIndex);
    fillBox(cmbContainment, ContainmentEntries(), def.containmentIndex);
    showOptionRows(def.options);
}

void Tfrmdb::showFiles(const QList<QStringList>& files)
{
    fillGrid(grdFile, files);
    // Row 1 is the first row under the header; the growth controls are then set for that same row.
    grdFile->setCurrentCell(0, 1);
    ShowFileGrowth(1);
}

void Tfrmdb::showFileGroups(const QList<QStringList>& groups)
{
    fillGrid(grdFileGroup, groups);
}

void Tfrmdb::showOptionRows(const QList<DatabaseOptionRow>& rows)
{
    grdSetting->Clear();
    // Header plus rows, without the empty last row the file grids have, since no option can be
    // added.
    grdSetting->setRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        grdSetting->setCells(0, i + 1, rows[i].label);
        grdSetting->setCells(1, i + 1, rows[i].value);
    }
}

DatabaseDef Tfrmdb::EditedDatabase() const
{
    // Starting from m_loaded carries over what no control holds, such as the root folder, the
    // server's collation and the owner choices. The name and the fields below are then overwritten
    // from the controls.
    DatabaseDef def = m_loaded;
    def.name = txtName->text();
    def.owner = cmbUser->currentText();
    // Collation and full text exist twice, once per layout, and must be read from the set that
    // belongs to this server.
    def.collation = m_server.azure ? cmbSyogoAzure->currentText() : cmbSyogo->currentText();
    def.fullText = m_server.azure ? chkFullTextIndexAzure->isChecked() : chkFullTextIndex->isChecked();
    def.files = gridRows(grdFile);
    def.fileGroups = gridRows(grdFileGroup);
    // The count set when ShowDefine last ended, so groups added since then lie beyond it.
    def.fileGroupRowsFromServer = G_FGrpRowCnt;
    // The reverse of showModel: the check box decides first, so a checked but disabled button does
    // not count.
    def.access = !ChkAccess->isChecked() ? 0 : radbtnsingle->isChecked() ? 1 : 2;
    def.readOnly = chkReadOnly->isChecked();
    def.ansiNullDefault = chkAnsiNull->isChecked();
    def.recursiveTriggers = chkTrigger->isChecked();
    def.autoUpdateStatistics = chkAutoUpdate->isChecked();
    def.pageVerify = chkPageVerify->isChecked();
    def.autoClose = chkAutoClose->isChecked();
    def.autoShrink = chkAutoShrink->isChecked();
    def.autoCreateStatistics = chkAutoCreate->isChecked();
    def.quotedIdentifier = chkQuote->isChecked();
    def.recoveryIndex = cmbBkMode->currentIndex();
    // The entries are read back along with the index, so a level that selectCompatLevel appended,
    // such as "(65)", keeps its place.
    def.compatEntries.clear();
    for (int i = 0; i < cmbGokan->count(); ++i)
        def.compatEntries << cmbGokan->itemText(i);
    def.compatIndex = cmbGokan->currentIndex();
    def.containmentIndex = cmbContainment->currentIndex();
    def.options.clear();
    // Runs to the last row, because this grid has no empty one at the end.
    for (int r = 1; r < grdSetting->RowCount(); ++r)
        def.options << DatabaseOptionRow{grdSetting->Cells(0, r), grdSetting->Cells(1, r)};
    def.azureSizeIndex = cmbSize->currentIndex();
    def.azureEditionIndex = cmbEdition->currentIndex();
    return def;
}

// Saves the controls of both layouts, shown or not. This is the state that IsChanged, as used in
// azureTierChanged, compares with, so it must run after the controls have been filled.
void Tfrmdb::takeSnapshot()
{
    cmbUser->Save();
    cmbSyogo->Save();
    chkFullTextIndex->Save();
    grdFile->Save();
    chkAutoExt->Save();
    cmbSyogoAzure->Save();
    chkFullTextIndexAzure->Save();
    cmbSize->Save();
    cmbEdition->Save();
    grdFileGroup->Save();
    ChkAccess->Save();
    radbtndbowner->Save();
    radbtnsingle->Save();
    chkReadOnly->Save();
    cmbBkMode->Save();
    for (TqvCheckBox* check :
         {chkAnsiNull, chkTrigger, chkAutoUpdate, chkPageVerify, chkAutoClose, chkAutoShrink, chkAutoCreate, chkQuote})
        check->Save();
    cmbGokan->Save();
    cmbContainment->Save();
    grdSetting->Save();
}

// ---- load -------------------------------------------------------------------------------------

void Tfrmdb::ShowDefine(bool drop)
{
    const WaitCursor wait;
    // The files are read in the database itself.
    const WindowDatabaseKeeper keep(OwnerForm());
    const QScopedValueRollback loading(m_loading, true);
    // Runs on each way out, exceptions included, and before m_loading is restored, since the guard
    // was declared later. The header and the empty last row are taken off the count: four grid
    // rows mean two groups.
    const auto settle = qScopeGuard([this] {
        SetModified(false);
        G_FGrpRowCnt = grdFileGroup->RowCount() - 2;
    });
    // A new database has nothing to read; the values prepare has shown stay and become the
    // snapshot.
    if (!IsNew()) {
        pnlUser->setEnabled(false);
        cmbUser->setEditText(G_UserName);
        // Starts from what the window shows, so a field that no read below fills keeps its shown
        // value.
        DatabaseDef def = EditedDatabase();
        def.name = txtName->text();
        def.owner = G_UserName;
        Connection& db = OwnerForm()->dmSQLServer()->Connection();
        // Each part names itself when its read fails; a window being opened says it stays shut.
        const QString notOpened = m_created ? QString() : OpenFailureText(ObjType(), QString(), def.name);
        const auto read = [&](const QString& part, const std::function<void()>& step) {
            RunRead(step, u"データベース %1 の%2を読み込めませんでした。"_s.arg(def.name, part), notOpened);
        };
        // Kept apart from a failed read: false means the read ran but the database was not there.
        bool found = false;
        read(u"定義情報"_s, [&] { found = loadDatabaseCollation(db, m_server, def); });
        if (!found) {
            // Only smShow gets a message; other modes leave without one.
            if (SourceMode == smShow)
                MsgBox(u"定義情報を読み込めませんでした。"_s, MB_ICONERROR);
            // Leaves before m_loaded and the controls are replaced, so they keep their former
            // content.
            throw SilentAbort();
        }
        // On Azure the collation read above is the only one made here.
        if (!m_server.azure) {
            read(u"ファイル情報"_s, [&] { loadDatabaseFiles(db, def); });
            read(u"オプション"_s, [&] { loadDatabaseOptions(db, m_server, def); });
        }
        // Becomes the baseline that AlterScript compares the edited state with, so it is set once
        // the reads are through.
        m_loaded = def;
        showModel(def);
        cmbUser->setEditText(G_UserName);
    }
    // Taken for new and existing databases alike, once the controls hold their final values.
    takeSnapshot();
    // In smText the script is built even while another page is in front.
    if (pagObject->currentWidget() == tabSource || SourceMode == smText)
        showSource(drop);
    if (pagObject->currentWidget() == tabGrant)
        showGrant();
}

ScriptEnv Tfrmdb::scriptEnv() const
{
    const TdmSQLServer& dm = *OwnerForm()->dmSQLServer();
    return ScriptEnvFromOptions(SourceMode, m_server, dm.DataBase(), OwnerForm()->GetCurrentSchema(), dm.Server());
}

// Not a mere read: it writes the script's folders back into the file grid and its owner into
// G_UserName. Script file r belongs to grid row r + 1, below the header.
QStringList Tfrmdb::CreateScript()
{
    const TdmSQLServer& dm = *OwnerForm()->dmSQLServer();
    ConnectionDatabaseLookups lookups(dm.Connection());
    const DatabaseCreateScript script =
        databaseCreateScript(EditedDatabase(), DatabaseNames{IsNew(), dm.Login()}, scriptEnv(), lookups);
    // The folders written into the statements stand in the grid too.
    for (int r = 0; r < script.files.size(); ++r)
        grdFile->setCells(kFilePath, r + 1, script.files[r].value(kFilePath));
    G_UserName = script.owner;
    return script.lines;
}

QStringList Tfrmdb::AlterScript()
{
    const TdmSQLServer& dm = *OwnerForm()->dmSQLServer();
    ConnectionDatabaseLookups lookups(dm.Connection());
    // The script comes from the difference between the loaded and the edited definition, so
    // m_loaded must still hold the state last read. The fixed false marks the database as
    // existing.
    const DatabaseCreateScript script =
        databaseAlterScript(m_loaded, EditedDatabase(), DatabaseNames{false, dm.Login()}, scriptEnv(), lookups);
    // As in CreateScript, the folders the script settled on go back into the grid.
    for (int r = 0; r < script.files.size(); ++r)
        grdFile->setCells(kFilePath, r + 1, script.files[r].value(kFilePath));
    return script.lines;
}

QStringList Tfrmdb::DropScript() const
{
    return databaseDropScript(EditedDatabase(), DatabaseNames{IsNew(), OwnerForm()->dmSQLServer()->Login()}, scriptEnv());
}

void Tfrmdb::showSource(bool drop)
{
    TqvMemo* editor = fraMemo->txtSQL;
    editor->setText((drop ? DropScript() : CreateScript()).join(u"\r\n"_s));
    // Empties the undo history, so undo cannot step back to the text shown before this script.
    editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    editor->setCursorPosition(0, 0);
}

void Tfrmdb::showGrant()
{
    fraGrant->setUpdatesEnabled(false);
    // The guard turns painting on again even if ShowData throws; otherwise the page would stay
    // frozen.
    const auto resume = qScopeGuard([this] { fraGrant->setUpdatesEnabled(true); });
    fraGrant->ShowData(txtName->text(), QString(), QString());
}



// ---- new and existing -------------------------------------------------------------------------

void Tfrmdb::ChangedIsNew()
{
    if (IsNew()) {
        setWindowTitle(u"データベース - 新規"_s);
        SetTaskCaption(u"新規"_s);
    } else {
        setWindowTitle(u"データベース - "_s + OwnerForm()->GetConnectInfo(cmbUser->currentText(), txtName->text(), true)
                       + OwnerForm()->ConnectionSuffix());
        SetTaskCaption(txtName->text());
    }
    // The name can be typed only while the database is new.
    pnlName->setEnabled(IsNew());
    // Enabled in both states; for an existing database ShowDefine disables it again.
    pnlUser->setEnabled(true);
    // Elsewhere the options page keeps its state; on Azure it appears only for an existing
    // database.
    if (m_server.azure)
        setTabShown(pagObject, taboption, !IsNew());
    setTabShown(pagObject, tabSource, !IsNew());
    const bool inDatabase =
        txtName->text().compare(OwnerForm()->dmSQLServer()->DataBase(), Qt::CaseInsensitive) == 0;
    // A new database has no grants to show. On Azure the page also needs the connection's current
    // database to be this one, compared without regard to case.
    setTabShown(pagObject, tabGrant, !IsNew() && (!m_server.azure || inDatabase));
    if (IsNew())
        txtName->setFocus();
}

// Asks the tab itself, so it follows ChangedIsNew, which hides the source page for a new database.
bool Tfrmdb::IsSourceHidden() const
{
    return !pagObject->isTabVisible(pagObject->indexOf(tabSource));
}

bool Tfrmdb::IsMasterConnection() const
{
    // Without an owner form the answer is false rather than a null access.
    return OwnerForm() && OwnerForm()->dmSQLServer()->DataBase().compare(u"master"_s, Qt::CaseInsensitive) == 0;
}

// ---- pages and changes ------------------------------------------------------------------------

void Tfrmdb::pagObjectChange()
{
    // Covers both branches, as the script and the grants may read from the server.
    const WindowDatabaseKeeper keep(OwnerForm());
    if (pagObject->currentWidget() == tabSource) {
        fraMemo->ShowData();
        // Built anew at each visit from the controls, so the source shows edits not yet saved.
        // false asks for the create script.
        showSource(false);
    } else if (pagObject->currentWidget() == tabGrant) {
        showGrant();
    }
}

void Tfrmdb::OnChange()
{
    // Values set by the program during a load are not edits.
    if (!m_loading)
        SetModified(true);
}

void Tfrmdb::txtNameChange()
{
    // Without this, loading an existing database would overwrite the logical names of its first
    // two files.
    if (m_loading)
        return;
    OnChange();
    QList<QStringList> files = gridRows(grdFile);
    renameDefaultFiles(files, txtName->text());
    // Writes back just the name cells of the first two rows at most, so other cells and files stay
    // as typed.
    for (int r = 0; r < std::min<qsizetype>(files.size(), 2); ++r)
        grdFile->setCells(kFileName, r + 1, files[r][kFileName]);
}

void Tfrmdb::azureTierChanged(bool sizeChosen)
{
    // At most one of the two indexes changes. Should setting it bring this handler in again, the
    // pair already fits and nothing moves further.
    const AzureTier tier = coupleAzureTier({cmbSize->currentIndex(), cmbEdition->currentIndex()}, sizeChosen);
    cmbSize->setCurrentIndex(tier.size);
    cmbEdition->setCurrentIndex(tier.edition);
    // The tier shown taken again is no edit.
    if (cmbSize->IsChanged() || cmbEdition->IsChanged())
        OnChange();
}

void Tfrmdb::ChkAccessClick()
{
    // The same rule as in showModel: the buttons can be used only while the box is ticked. Which
    // of them is checked stays as it was.
    radbtnsingle->setEnabled(ChkAccess->isChecked());
    radbtndbowner->setEnabled(ChkAccess->isChecked());
    OnChange();
}
