/*
 * Shows a modal dialog that moves column names between two list boxes, the chosen ones on the left
 * and the available ones on the right. ShowWindow fills both lists, restores the stored size, runs
 * the dialog, stores the size again and hands the left list back to the caller. The rows of the
 * boxes are the only record of the choice, and their order on the left is the order of the result.
 * Buttons, double-clicks and keys all end in the same move helper.
 */
#include "controls/ffldlist.h"

#include "controls/ffldlist_load.h"
#include "controls/qvimagelist.h"
#include "controls/qvstdctl.h"
#include "core/qvsub.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTopHeight = 20;
constexpr int kFieldListBottomHeight = 28;
constexpr int kFieldListButtonWidth = 90;
constexpr int kButtonHeight = 24;
constexpr int kToolSize = 24;

// Appends the texts to the end of the target, so successive moves build up the user's order;
// within one move the rows keep their list order, not the order they were clicked in. Only the
// text travels, not the item itself.
void moveItems(TqvListBox* from, TqvListBox* to, bool selectedOnly)
{
    QStringList moved;
    for (int i = 0; i < from->count(); ++i)
        if (!selectedOnly || from->item(i)->isSelected())
            moved << from->item(i)->text();
    to->addItems(moved);
    // Runs backwards because taking a row shifts the later ones up: going forwards with rows 1 and
    // 2 selected, taking row 1 would turn row 2 into row 1 and the loop would step over it.
    // takeItem gives up ownership, hence the delete.
    for (int i = from->count() - 1; i >= 0; --i)
        if (!selectedOnly || from->item(i)->isSelected())
            delete from->takeItem(i);
}

} // namespace

TfrmFieldList::TfrmFieldList(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"frmFieldList"_s);
    setWindowIcon(ObjectImages().icon(12));
    // Also the fallback for loadSize, which passes the current width and height as defaults.
    resize(440, 360);
    createLayout();
    connectSignals();
}

QString TfrmFieldList::SizeKey()
{
    return RegistryPath(u"GUI\\FIELDLIST"_s);
}

// Stacks three strips, of which only the middle one stretches. Inside the strips there are no
// layouts: layoutSelectPanel and layoutBottomPanel place the children whenever a panel is resized.
void TfrmFieldList::createLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_pnlTop = new QWidget(this);
    m_pnlTop->setObjectName(u"pnlTop"_s);
    m_pnlTop->setFixedHeight(kTopHeight);
    m_lblSelect = new QLabel(u"表示する項目"_s, m_pnlTop);
    m_lblSelect->setObjectName(u"pnlTopCaption"_s);
    m_lblAll = new QLabel(u"選択可能な項目"_s, m_pnlTop);
    m_lblAll->setObjectName(u"lblAll"_s);

    m_pnlSelect = new QWidget(this);
    m_pnlSelect->setObjectName(u"pnlSelect"_s);
    m_lstSelect = new TqvListBox(m_pnlSelect);
    m_lstSelect->setObjectName(u"lstSelect"_s);
    m_lstAll = new TqvListBox(m_pnlSelect);
    m_lstAll->setObjectName(u"lstAll"_s);
    for (TqvListBox* list : {m_lstSelect, m_lstAll})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);

    m_tolInsDel = new QToolBar(m_pnlSelect);
    m_tolInsDel->setObjectName(u"tolInsDel"_s);
    m_tolInsDel->setOrientation(Qt::Vertical);
    m_tolInsDel->setIconSize(QSize(16, 16));
    const struct {
        const char16_t* name;
        const char16_t* caption;
        int image;
        void (TfrmFieldList::*slot)();
    } tools[] = {
        {u"btnInsAll", u"全て追加", 31, &TfrmFieldList::btnInsAllClick},
        {u"btnIns", u"追加", 32, &TfrmFieldList::btnInsClick},
        {u"btnDel", u"削除", 33, &TfrmFieldList::btnDelClick},
        {u"btnDelAll", u"全て削除", 34, &TfrmFieldList::btnDelAllClick},
    };
    for (const auto& t : tools) {
        QAction* action = m_tolInsDel->addAction(ObjectImages().icon(t.image), QString::fromUtf16(t.caption));
        action->setObjectName(QString::fromUtf16(t.name));
        connect(action, &QAction::triggered, this, t.slot);
        m_tolInsDel->widgetForAction(action)->setFixedSize(kToolSize, kToolSize);
    }
    // No layout manages the toolbar, so it gets its own fixed size, at least 24 by 96 for the four
    // buttons.
    m_tolInsDel->setFixedSize(m_tolInsDel->sizeHint().expandedTo(QSize(kToolSize, 4 * kToolSize)));

    m_pnlBottom = new QWidget(this);
    m_pnlBottom->setObjectName(u"pnlBottom"_s);
    m_pnlBottom->setFixedHeight(kFieldListBottomHeight);
    // 選択 stands left of 閉じる, and Tab reaches it first.
    m_btnSelect = new QToolButton(m_pnlBottom);
    m_btnSelect->setObjectName(u"btnSelect"_s);
    m_btnSelect->setText(u"選択(&S)"_s);
    m_btnExit = new QToolButton(m_pnlBottom);
    m_btnExit->setObjectName(u"btnExit"_s);
    m_btnExit->setText(u"閉じる(&X)"_s);
    // Sets the size and the vertical position, (28 - 24) / 2 = 2; x stays 0 until
    // layoutBottomPanel runs, which keeps this y.
    for (QToolButton* b : {m_btnExit, m_btnSelect})
        b->setGeometry(0, (kFieldListBottomHeight - kButtonHeight) / 2, kFieldListButtonWidth, kButtonHeight);

    layout->addWidget(m_pnlTop);
    layout->addWidget(m_pnlSelect, 1);
    layout->addWidget(m_pnlBottom);
}

void TfrmFieldList::connectSignals()
{
    // Accept and reject end exec() with the result that ShowWindow tests.
    connect(m_btnSelect, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_btnExit, &QToolButton::clicked, this, &QDialog::reject);
    // A plain double-click has already selected its row, so the move of selected rows finds it.
    connect(m_lstAll, &QListWidget::itemDoubleClicked, this, &TfrmFieldList::btnInsClick);
    connect(m_lstSelect, &QListWidget::itemDoubleClicked, this, &TfrmFieldList::btnDelClick);
    // The lists are watched for keys, the two panels for resizing.
    m_lstAll->installEventFilter(this);
    m_lstSelect->installEventFilter(this);
    m_pnlSelect->installEventFilter(this);
    m_pnlBottom->installEventFilter(this);
}

bool TfrmFieldList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_pnlSelect)
            layoutSelectPanel();
        else if (watched == m_pnlBottom)
            layoutBottomPanel();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == m_lstAll && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            btnInsClick();
            return true;   // Enter would otherwise close the dialog
        }
        if (watched == m_lstSelect && key == Qt::Key_Delete) {
            btnDelClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// With a panel 440 wide each list gets (440 - 40) / 2 = 200, which leaves a gap of 40 in the
// middle for the tools. Below a width of 40 the lists shrink to 0 instead of going negative.
void TfrmFieldList::layoutSelectPanel()
{
    const int w = m_pnlSelect->width();
    const int h = m_pnlSelect->height();
    const int listWidth = std::max(0, (w - 40) / 2);
    m_lstSelect->setGeometry(0, 0, listWidth, h);
    m_lstAll->setGeometry(w - listWidth, 0, listWidth, h);
    m_lblSelect->move(4, (kTopHeight - m_lblSelect->sizeHint().height()) / 2);
    // The label lives in the top strip but takes its x from the list; that works because both
    // strips start at the dialog's left edge.
    m_lblAll->move(m_lstAll->x() + 4, (kTopHeight - m_lblAll->sizeHint().height()) / 2);
    // 12 and 48 are half of one button and half of four, so they must follow kToolSize and the
    // number of tools.
    m_tolInsDel->move(w / 2 - 12, h / 2 - 48);
}

void TfrmFieldList::layoutBottomPanel()
{
    // The left button is placed from the right one, so this move comes first. At width 440 they
    // start at 128 and 222, with the 4 pixel gap centred on 220.
    m_btnExit->move(m_pnlBottom->width() / 2 + 2, m_btnExit->y());
    m_btnSelect->move(m_btnExit->x() - m_btnSelect->width() - 4, m_btnSelect->y());
}

// Puts the dialog at the top of the owner's client area, shifted right by the height of a title
// bar. Without an owner the position is left to the window system.
void TfrmFieldList::placeAtOwner(QWidget* owner)
{
    if (!owner)
        return;
    const QPoint client = owner->mapToGlobal(QPoint(0, 0));
    move(client.x() + style()->pixelMetric(QStyle::PM_TitleBarHeight), client.y());
}

// Without a settings store or its key the dialog keeps the size from the constructor.
void TfrmFieldList::loadSize()
{
    if (!Registry || !Registry->OpenKey(SizeKey(), true))
        return;
    const int state = Registry->GetInteger(u"WindowState"_s, 0);
    // A dialog closed minimised opens normal: a minimised modal box would block the program
    // out of sight.
    if (state == 2) {
        setWindowState(Qt::WindowMaximized);
    } else {
        setWindowState(Qt::WindowNoState);
        resize(Registry->GetInteger(u"Width"_s, width()), Registry->GetInteger(u"Height"_s, height()));
    }
    try {
        Registry->CloseKey();
    } catch (...) {
        // The size is written again on close; a settings file that cannot be saved now is
        // reported by the program's own save at exit.
    }
}

void TfrmFieldList::saveSize()
{
    if (!Registry || !Registry->OpenKey(SizeKey(), true))
        return;
    // 0 is normal, 1 minimised, 2 maximised; loadSize relies on the same numbers.
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    Registry->WriteInteger(u"WindowState"_s, state);
    // Only a normal window's size is written, so closing it maximised or minimised leaves the last
    // normal size stored.
    if (state == 0) {
        Registry->WriteInteger(u"Width"_s, width());
        Registry->WriteInteger(u"Height"_s, height());
    }
    try {
        Registry->CloseKey();
    } catch (...) {
        // As in loadSize: the user's choice of columns must not fail over a window size.
    }
}

QStringList TfrmFieldList::chosen() const
{
    QStringList names;
    for (int i = 0; i < m_lstSelect->count(); ++i)
        names << m_lstSelect->item(i)->text();
    return names;
}

// Also reached by Enter and by a double-click in the right list. With nothing selected the move
// does nothing.
void TfrmFieldList::btnInsClick()
{
    moveItems(m_lstAll, m_lstSelect, true);
}

void TfrmFieldList::btnDelClick()
{
    moveItems(m_lstSelect, m_lstAll, true);
}

// The remaining names go below those already chosen, whose order stays.
void TfrmFieldList::btnInsAllClick()
{
    moveItems(m_lstAll, m_lstSelect, false);
}

void TfrmFieldList::btnDelAllClick()
{
    moveItems(m_lstSelect, m_lstAll, false);
}

bool TfrmFieldList::ShowWindow(QWidget* AOwner, Connection& connection, const QString& serverName,
                               int serverMajorVersion, const QString& DataBase, const QString& Schema,
                               const QString& TableName, QStringList& FieldList)
{
    TfrmFieldList dlg(AOwner);
    dlg.setWindowTitle(u"項目一覧 - "_s + Schema + u'.' + TableName + u" @ "_s + serverName + u'.' + DataBase);
    dlg.placeAtOwner(AOwner);
    // Read before the dialog shows: a failed read leaves the stored size as it was.
    const FieldChoice choice =
        splitFieldList(loadFieldNames(connection, DataBase, Schema, TableName, serverMajorVersion), FieldList);
    dlg.m_lstSelect->addItems(choice.chosen);
    dlg.m_lstAll->addItems(choice.available);
    dlg.loadSize();
    const int result = dlg.exec();
    dlg.saveSize();
    const QStringList chosen = dlg.chosen();
    // An empty choice counts as a cancel, so a caller that gets true has at least one column. The
    // size has been saved by now either way.
    if (result != QDialog::Accepted || chosen.isEmpty())
        return false;
    FieldList = chosen;
    return true;
}
