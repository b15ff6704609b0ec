/*
 * Shows and edits where a table or index is stored, and turns the choice into the ON clause of a
 * CREATE statement. Init binds the frame to its host's connection and names and must come before
 * the other calls that need them. After that the controls themselves hold the state: ShowDefine or
 * SetDefinition fills them, and Definition collects them again for Check and GetSourceCreate. The
 * visible page decides the storage kind, so a change of the type box has to pass through
 * switchPage. Lists are read from the catalog when a box is dropped down, and edits mark the host
 * as modified.
 */
#include "objects/common/rstorage.h"

#include "controls/qvstdctl.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/qvdropdown.h"
#include "platform/db/dberror.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/qvforms.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The most rows a drop-down list shows before it scrolls.
constexpr int kListLines = 20;

// Makes a box that gets its list through onDropDown, so no catalog read is needed to build the
// page. The parent widget owns the box.
TqvComboBox* editableBox(QWidget* parent, const QString& name, std::function<void()> onDropDown)
{
    auto* box = new DropDownComboBox(parent, std::move(onDropDown));
    box->setObjectName(name);
    box->setMaxVisibleItems(kListLines);
    return box;
}

} // namespace

// The owner is kept as a reference and must outlive the frame. Signals are connected after the
// layout because the controls must exist by then, and so that the defaults set while building do
// not mark the host as modified.
TfraStorage::TfraStorage(TqvForm& owner, QWidget* parent) : QFrame(parent), FOwner(owner)
{
    setObjectName(u"fraStorage"_s);
    createLayout();
    connectSignals();
}

void TfraStorage::createLayout()
{
    auto* layout = new QVBoxLayout(this);
    pnlStorageType = new QWidget(this);
    auto* typeRow = new QHBoxLayout(pnlStorageType);
    typeRow->setContentsMargins(0, 0, 0, 0);
    lblStorageType = new QLabel(u"格納方法"_s, pnlStorageType);
    cmbStorageType = new TqvComboBox(pnlStorageType);
    cmbStorageType->setObjectName(u"cmbStorageType"_s);
    cmbStorageType->setDropDownList(true);
    typeRow->addWidget(lblStorageType);
    typeRow->addWidget(cmbStorageType, 1);
    layout->addWidget(pnlStorageType);

    pagStorage = new QStackedWidget(this);
    pagStorage->setObjectName(u"pagStorage"_s);
    layout->addWidget(pagStorage, 1);

    tabTemporary = new QWidget(pagStorage);
    auto* temporary = new QVBoxLayout(tabTemporary);
    grpOnCommit = new QGroupBox(u"使用方法"_s, tabTemporary);
    auto* scope = new QVBoxLayout(grpOnCommit);
    rdoLocal = new TqvRadioButton(u"作成したセッションのみ使用可能"_s, grpOnCommit);
    rdoLocal->setObjectName(u"rdoLocal"_s);
    rdoLocal->setChecked(true);
    rdoGlobal = new TqvRadioButton(u"すべてのセッションで使用可能"_s, grpOnCommit);
    rdoGlobal->setObjectName(u"rdoGlobal"_s);
    scope->addWidget(rdoLocal);
    scope->addWidget(rdoGlobal);
    temporary->addWidget(grpOnCommit);
    temporary->addStretch(1);

    // This page is the group box itself; tabFileGroup holds it as a plain widget, so Kind and
    // switchPage can treat the three pages alike.
    auto* fileGroupBox = new QGroupBox(u"格納領域"_s, pagStorage);
    tabFileGroup = fileGroupBox;
    auto* fileGroup = new QGridLayout(tabFileGroup);
    lblFileGroup = new QLabel(u"ファイルグループ"_s, tabFileGroup);
    cmbFileGroup = editableBox(tabFileGroup, u"cmbFileGroup"_s, [this] { cmbFileGroupDropDown(); });
    fileGroup->addWidget(lblFileGroup, 0, 0);
    fileGroup->addWidget(cmbFileGroup, 0, 1);
    fileGroup->setColumnStretch(1, 1);
    fileGroup->setRowStretch(1, 1);

    tabPartition = new QWidget(pagStorage);
    auto* partition = new QGridLayout(tabPartition);
    lblPartition = new QLabel(u"パーティション名"_s, tabPartition);
    cmbPartition = editableBox(tabPartition, u"cmbPartition"_s, [this] { cmbPartitionDropDown(); });
    Label1 = new QLabel(u"パーティション列名"_s, tabPartition);
    cmbPartItem = editableBox(tabPartition, u"cmbPartItem"_s, [this] { cmbPartItemDropDown(); });
    cmbPartItem->setCharCase(TEditCharCase::ecUpperCase);
    partition->addWidget(lblPartition, 0, 0);
    partition->addWidget(cmbPartition, 0, 1);
    partition->addWidget(Label1, 1, 0);
    partition->addWidget(cmbPartItem, 1, 1);
    partition->setColumnStretch(1, 1);
    partition->setRowStretch(2, 1);

    for (QWidget* page : {tabTemporary, tabFileGroup, tabPartition})
        pagStorage->addWidget(page);
    // The stack would otherwise start on its first page, the temporary one, and Kind() would
    // report that before any type is chosen.
    pagStorage->setCurrentWidget(tabFileGroup);
}

// These signals also fire when code changes a control, so filling the page through ShowDefine or
// SetDefinition marks the host as modified too. Switching between the two radio buttons toggles
// both and runs OnChange twice.
void TfraStorage::connectSignals()
{
    connect(cmbStorageType, &QComboBox::currentIndexChanged, this, [this] { cmbStorageTypeChange(); });
    for (TqvComboBox* box : {cmbFileGroup, cmbPartition, cmbPartItem})
        connect(box, &QComboBox::editTextChanged, this, [this] { OnChange(); });
    for (TqvRadioButton* button : {rdoLocal, rdoGlobal})
        connect(button, &QAbstractButton::toggled, this, [this] { OnChange(); });
}

// ---- binding and reading ---------------------------------------------------------------------

void TfraStorage::Init(const QString& DataBase, const QString& Schema, const QString& ObjectName,
                       const QString& TableName)
{
    // Bound before anything else, because server() below reads the version through it.
    m_ownerForm = FOwner.OwnerForm();
    FDataBase = DataBase;
    FSchema = Schema;
    FObjectName = ObjectName;
    // FObjType is -1 until the first call has set it. Later calls stop here, so the type box keeps
    // its selection and FTableName keeps what SetTableName gave it.
    if (FObjType >= 0)
        return;
    FObjType = FOwner.ObjType();
    {
        // Clearing and refilling would otherwise fire index changes halfway through; the explicit
        // cmbStorageTypeChange at the end does that work once.
        const QSignalBlocker quiet(cmbStorageType);
        cmbStorageType->clear();
        cmbStorageType->addItems(storageTypeItems(FObjType, server().version));
        cmbStorageType->setCurrentIndex(0);
    }
    // For type code 45 the object's own name is the table name; for the others the host passes the
    // table separately. The column list is read for this table.
    FTableName = FObjType == 45 ? ObjectName : TableName;
    cmbStorageTypeChange();
}

// Without a host form, either not bound yet or already destroyed, a default ServerKind comes back
// instead of a null access.
ServerKind TfraStorage::server() const
{
    if (!m_ownerForm)
        return {};
    return m_ownerForm->serverKind();
}

// Only the boxes of the kind that was read are filled; the others keep their texts. Any exception
// goes on to the host after the type box has been set.
void TfraStorage::ShowDefine()
{
    const WaitCursor wait;
    // Set before the connection is tested, so that a failure there leaves the standard type
    // selected.
    cmbStorageType->setCurrentText(kStorageStandard);
    if (!m_ownerForm)
        throw DbError::client(u"接続がありません。"_s);
    // Declared outside the try block so that the handler can still use the kind loadStorage stored
    // before it failed.
    StorageDef def;
    try {
        loadStorage(m_ownerForm->dmSQLServer()->Connection(), server(),
                    {FObjType, FDataBase, FSchema, FObjectName, FTableName}, def);
    } catch (...) {
        // What was read before the failure stays; the texts the failed read would have set
        // keep their values.
        cmbStorageType->setCurrentText(storageTypeText(def.kind));
        throw;
    }
    cmbStorageType->setCurrentText(storageTypeText(def.kind));
    switch (def.kind) {
    case StorageKind::Temporary:
        (def.global ? rdoGlobal : rdoLocal)->setChecked(true);
        break;
    case StorageKind::Partition:
        cmbPartition->setEditText(def.scheme);
        cmbPartItem->setEditText(def.partColumn);
        break;
    case StorageKind::Standard:
        cmbFileGroup->setEditText(def.fileGroup);
        break;
    }
    // Setting the type text fires no signal when the selection stays the same, so the page is
    // brought in line explicitly.
    cmbStorageTypeChange();
    // A temporary table's storage is its name: it cannot become another kind.
    cmbStorageType->setEnabled(def.kind != StorageKind::Temporary);
}

// ---- compile -------------------------------------------------------------------------------

void TfraStorage::Check()
{
    // The rule itself is in storageCheck; this method only translates the problem it reports into
    // a message and a focus.
    const std::optional<StorageProblem> problem = storageCheck(Definition());
    if (!problem)
        return;
    // The message comes first, so that the focus set afterwards stays on the box to be filled in.
    MsgBox(problem->message, MB_ICONWARNING);
    switch (problem->field) {
    case StorageField::FileGroup:
        cmbFileGroup->setFocus();
        break;
    case StorageField::Scheme:
        cmbPartition->setFocus();
        break;
    case StorageField::PartColumn:
        cmbPartItem->setFocus();
        break;
    }
    // Stops the host's operation by exception; the user has already seen the reason.
    throw SilentAbort();
}

// Stores the present values as the state that IsCreate compares with. Both go through the same six
// controls, so a new control belongs in both.
void TfraStorage::Save()
{
    for (TqvComboBox* box : {cmbStorageType, cmbFileGroup, cmbPartition, cmbPartItem})
        box->Save();
    rdoLocal->Save();
    rdoGlobal->Save();
}

// A change on a page that is not visible counts as well, since the kind is not consulted.
bool TfraStorage::IsCreate() const
{
    return cmbStorageType->IsChanged() || cmbPartition->IsChanged() || cmbFileGroup->IsChanged() ||
           cmbPartItem->IsChanged() || rdoLocal->IsChanged() || rdoGlobal->IsChanged();
}

void TfraStorage::GetSourceCreate(QStringList& Source) const
{
    const WaitCursor wait;
    const ScriptEnv env = ScriptEnvFromOptions(FOwner.SourceMode, server(), FDataBase, FSchema, QString());
    // The clause is built from what the controls show now. An empty one adds no line, so the
    // CREATE statement gets no blank line.
    const QString clause = storageOnClause(Definition(), env);
    if (!clause.isEmpty())
        Source << clause;
}

// Reads the visible page and not the text of the type box; any page other than the temporary and
// partition ones counts as standard.
StorageKind TfraStorage::Kind() const
{
    if (pagStorage->currentWidget() == tabTemporary)
        return StorageKind::Temporary;
    if (pagStorage->currentWidget() == tabPartition)
        return StorageKind::Partition;
    return StorageKind::Standard;
}

// Copies all the boxes whatever the kind, so a filegroup typed earlier is still in the result
// while the partition page is showing. Readers must go by kind.
StorageDef TfraStorage::Definition() const
{
    StorageDef def;
    def.kind = Kind();
    def.fileGroup = cmbFileGroup->currentText();
    def.scheme = cmbPartition->currentText();
    def.partColumn = cmbPartItem->currentText();
    def.global = rdoGlobal->isChecked();
    return def;
}

// Unlike ShowDefine, it sets every box, so nothing from the previous definition remains on the
// hidden pages.
void TfraStorage::SetDefinition(const StorageDef& def)
{
    cmbStorageType->setCurrentText(storageTypeText(def.kind));
    cmbFileGroup->setEditText(def.fileGroup);
    cmbPartition->setEditText(def.scheme);
    cmbPartItem->setEditText(def.partColumn);
    (def.global ? rdoGlobal : rdoLocal)->setChecked(true);
    // Needed when the type was already selected, because then no signal has switched the page.
    cmbStorageTypeChange();
}

// ---- events ----------------------------------------------------------------------------------

void TfraStorage::OnChange()
{
    FOwner.SetModified(true);
}

// The inverse of Kind(): the type text becomes a kind, and the kind a page.
void TfraStorage::switchPage()
{
    switch (storageKindOf(cmbStorageType->currentText())) {
    case StorageKind::Temporary:
        pagStorage->setCurrentWidget(tabTemporary);
        break;
    case StorageKind::Partition:
        pagStorage->setCurrentWidget(tabPartition);
        break;
    case StorageKind::Standard:
        pagStorage->setCurrentWidget(tabFileGroup);
        break;
    }
}

void TfraStorage::cmbStorageTypeChange()
{
    // The page comes first, so that Kind() already gives the new answer when the host learns of
    // the change.
    switchPage();
    OnChange();
}

void TfraStorage::fillDropDown(TqvComboBox* box, const std::function<void(QStringList&)>& fill)
{
    // The callbacks use m_ownerForm without a test of their own and rely on this one.
    if (!m_ownerForm)
        return;
    try {
        // Lives inside the try block, so the normal cursor is back before the handler opens its
        // message box.
        const WaitCursor wait;
        // Filled apart from the box, so a failed read leaves the old list in place.
        QStringList items;
        fill(items);
        refillDropDown(box, items);
    } catch (const DbError& e) {
        MsgBox(e.message(), MB_ICONERROR);
    }
}

void TfraStorage::cmbFileGroupDropDown()
{
    fillDropDown(cmbFileGroup, [this](QStringList& list) { m_ownerForm->GetFileGroup(list); });
}

void TfraStorage::cmbPartitionDropDown()
{
    fillDropDown(cmbPartition, [this](QStringList& list) { GetPartition(list, FDataBase); });
}

void TfraStorage::cmbPartItemDropDown()
{
    // The names are read when the list opens, so a table set later by SetTableName is used at the
    // next opening.
    fillDropDown(cmbPartItem, [this](QStringList& list) { GetColumn(list, FDataBase, FSchema, FTableName); });
}

// The list is emptied first, so without a connection the caller gets no entries instead of old
// ones. Catalog errors pass through to the caller; for the drop-down, fillDropDown shows them.
void TfraStorage::GetPartition(QStringList& ListData, const QString& Database)
{
    ListData.clear();
    if (m_ownerForm)
        ListData = loadPartitionSchemes(m_ownerForm->dmSQLServer()->Connection(), Database);
}

void TfraStorage::GetColumn(QStringList& ListData, const QString& Database, const QString& Owner,
                            const QString& TableName)
{
    ListData.clear();
    // Runs on the host's connection, with the database, owner and table taken from the arguments
    // and not from the frame's fields.
    if (m_ownerForm)
        ListData = loadTableColumns(m_ownerForm->dmSQLServer()->Connection(), Database, Owner, TableName);
}
