/*
 * Carries the common construction and behaviour of windows that run a job on a server.
 * Construction has two steps: the constructor stores the look, then the descendant's constructor
 * calls build, which fetches the pages from the descendant, frames them and binds the connection
 * box. The helpers for groups and lists are meant for the descendant's page methods and set
 * members such as cmbDatabase on the way.
 */
#include "admin/fadminrun.h"

#include "admin/adminaction.h"
#include "admin/adminwidgets.h"
#include "controls/qvgrid.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_error.h"
#include "objects/common/qvdropdown.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "sqleditor/connboxes.h"
#include "sqleditor/windowsize.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// m_look is a copy, because build and the size methods read it after the caller's Look may be
// gone.
TfrmAdminRun::TfrmAdminRun(TfrmMain& main, const Look& look) : TqvForm(main), m_look(look)
{
    setObjectName(look.name);
    resize(look.size);
    SetHelpContext(this, look.helpContext);
}

TfrmAdminRun::~TfrmAdminRun() = default;

// Kept out of the constructor because virtual calls made there would not reach the descendant. The
// order matters: the frame takes the finished actions and pages, m_connections needs the frame's
// box, and connectSignals may rely on all of them, pages included.
void TfrmAdminRun::build(QTabWidget*& pages)
{
    btnExec = AdminAction(*this, u"btnExec"_s, u"実行(&E)"_s, 28, m_look.execHint);
    btnExit = AdminAction(*this, u"btnExit"_s, u"終了(&X)"_s, 42, u"画面を閉じます。"_s);
    tabSelect = createSelectPage();
    tabOption = createOptionPage();
    const ServerWindowFrame frame = BuildServerWindowFrame(*this, btnExec, btnExit, m_look.pagesName, tabSelect, tabOption);
    tolCmd = frame.bar;
    cmbConnection = frame.connection;
    pages = frame.pages;
    m_connections = new ServerWindowConnections(*this, cmbConnection, NoAzure);
    connectSignals();
    FormCreate();
}

QFormLayout* TfrmAdminRun::createTargetGroup(QWidget* page, const QString& caption, const QString& label)
{
    grpTarget = new QGroupBox(caption, page);
    grpTarget->setObjectName(u"grpTarget"_s);
    auto* rows = new QFormLayout(grpTarget);
    // The title is read at each drop-down, not now, since the window gets it only when it is
    // opened.
    cmbDatabase = new DropDownComboBox(grpTarget, [this] { RunUserAction([this] { cmbDatabaseDropDown(); }, windowTitle()); });
    cmbDatabase->setObjectName(u"cmbDatabase"_s);
    cmbDatabase->setMaxVisibleItems(20);
    rows->addRow(label, cmbDatabase);
    return rows;
}

// Meant for one list per window: a second call would point btnColInsert and btnColDelete at the
// new buttons.
TqvStringGrid* TfrmAdminRun::createFileList(QGroupBox* box, const QString& name, int width, TqvGridEditStyle style)
{
    auto* row = new QHBoxLayout(box);
    auto* grid = new TqvStringGrid(box);
    grid->setObjectName(name);
    grid->setColCount(1);
    grid->setRowCount(1);
    grid->setFixedCols(0);
    grid->setFixedRows(0);
    if (width > 0)
        grid->setColWidths(0, width);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->SetEditStyles(0, style);
    row->addWidget(grid, 1);
    auto* buttons = new QVBoxLayout;
    btnColInsert = GridRowButton(*this, box, u"btnColInsert"_s, u"列の追加"_s, 39);
    btnColDelete = GridRowButton(*this, box, u"btnColDelete"_s, u"列の削除"_s, 40);
    buttons->addWidget(btnColInsert);
    buttons->addWidget(btnColDelete);
    buttons->addStretch(1);
    row->addLayout(buttons);
    return grid;
}

// widths apply from the left and must not outnumber the header's columns; columns beyond them keep
// their default. The two rows are the header and one blank row.
TqvStringGrid* TfrmAdminRun::createTickList(QGroupBox* box, const QString& name, const QStringList& header,
                                            std::initializer_list<int> widths)
{
    auto* column = new QVBoxLayout(box);
    auto* grid = new TqvStringGrid(box);
    grid->setObjectName(name);
    grid->setColCount(int(header.size()));
    grid->setRowCount(2);
    grid->setFixedCols(0);
    grid->setFixedRows(1);
    grid->setHeader(header);
    int c = 0;
    for (const int width : widths)
        grid->setColWidths(c++, width);
    grid->SetEditStyles(0, geCheckBox);
    // Only goEditing is taken out; the grid's other options stay as they were.
    grid->setOptions(grid->Options() & ~TqvGridOptions(goEditing));
    column->addWidget(grid);
    box->setEnabled(false);
    return grid;
}

Connection& TfrmAdminRun::connection() const
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        throw SilentAbort();   // the connection went; the window is closing
    return owner->dmSQLServer()->Connection();
}

// Returns quietly without an owner, where connection() throws: dropping down a list needs no
// abort.
void TfrmAdminRun::cmbDatabaseDropDown()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    QStringList databases;
    owner->GetDatabase(databases);
    refillDropDown(cmbDatabase, databases);
}

void TfrmAdminRun::DBChange(QObject* Sender)
{
    Q_UNUSED(Sender);
    (void)m_connections->DBChange();
}

void TfrmAdminRun::LoadWindowSize()
{
    (void)LoadNormalWindowSize(*this, m_look.sizeKey);
}

void TfrmAdminRun::SaveWindowSize()
{
    // The same key as in LoadWindowSize; descendants need different keys, or they would overwrite
    // each other's size.
    SaveNormalWindowSize(*this, m_look.sizeKey);
}
