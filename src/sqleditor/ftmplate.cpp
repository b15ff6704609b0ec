/*
 * Shows a reference window with a tree of entries on the left and the read-only text of the chosen
 * one on the right. ShowWindow fills the version and find boxes before LoadVersion, which reads
 * the version's file into FTplData and calls BuildTree. The tree items hold only indexes into
 * FTplData, so each load must be followed by a rebuild. ShowSelection turns the current item's
 * index into text, called directly after a search hit or through a short timer when the current
 * item changes.
 */
#include "sqleditor/ftmplate.h"

#include "controls/qvimagelist.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "controls/qvsub_editor.h"
#include "core/qvsub.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/text/textcodec.h"

#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int kCategoryImage = 72;
constexpr int kEntryImage = 93;
constexpr int kEntryRole = Qt::UserRole;   // the entry's index, -1 for a category
// Headings in the viewer: the editor's indicators 8 to 10 are taken.
constexpr int kHeadingIndicator = 11;
constexpr int kTopWithVersions = 52;
constexpr int kTopFindOnly = 28;

// Recurses through the nodes: a null parent puts the items at the top level, and each item becomes
// the parent of its children. Constructing an item with a parent or tree attaches it and hands
// over its ownership.
void addNodes(QTreeWidget* tree, QTreeWidgetItem* parent, const std::vector<TemplateNode>& nodes)
{
    for (const TemplateNode& node : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, node.caption);
        item->setData(0, kEntryRole, node.entry);
        item->setIcon(0, ObjectImages().icon(node.entry < 0 ? kCategoryImage : kEntryImage));
        addNodes(tree, item, node.children);
    }
}
}

TfrmTemplate::TfrmTemplate(QWidget* owner, const QString& folder)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint), m_folder(folder)
{
    setObjectName(u"frmTemplate"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"SQLリファレンス"_s);
    setWindowIcon(ObjectImages().icon(kEntryImage));
    SetHelpContext(this, 30400);
    resize(640, 480);
    // Each change of the current item restarts the 50 ms wait, so holding an arrow key down
    // assembles only the entry the user stops on.
    m_changeTimer.setSingleShot(true);
    m_changeTimer.setInterval(50);
    createLayout();
    connectSignals();
}

TfrmTemplate::~TfrmTemplate()
{
    // The placement is saved first, while the window is still intact.
    savePlacement();
    // The closing window takes the focus from the find box, whose signals must not reach
    // this half-destroyed window.
    for (QObject* control : std::initializer_list<QObject*>{m_txtFind, m_cmbVersion, m_lstTemplate})
        control->blockSignals(true);
}

QString TfrmTemplate::SettingsKey()
{
    return RegistryPath(u"GUI\\TEMPLATE"_s);
}

TfrmTemplate* TfrmTemplate::ShowWindow(QWidget* owner, const QString& SelectWord)
{
    // The window deletes itself when it is closed (WA_DeleteOnClose), so the returned pointer is
    // valid only until then.
    auto* window = new TfrmTemplate(owner, ExeDir);
    ApplyOptionFont(window->m_txtSQL);
    // Text between full-width square brackets takes the colours of the bracket class.
    TqvMemoProp prop = window->m_txtSQL->Prop();
    // front() below needs an element, so an empty list gets one; an existing first pair is
    // overwritten.
    if (prop.View.Brackets.empty())
        prop.View.Brackets.push_back({});
    prop.View.Brackets.front().LeftBracket = u"［"_s;
    prop.View.Brackets.front().RightBracket = u"］"_s;
    window->m_txtSQL->AssignProp(prop);
    window->fillVersions();
    // setText does not emit textEdited, so the upper case has to be made here. It starts no search
    // either: LoadVersion on the next line builds the tree with this text.
    window->m_txtFind->setText(SelectWord.toUpper().trimmed());
    window->LoadVersion();
    window->loadPlacement();
    window->show();
    window->activateWindow();
    window->m_txtFind->setFocus();
    return window;
}

void TfrmTemplate::createLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_spl1 = new QSplitter(Qt::Horizontal, this);
    m_spl1->setObjectName(u"spl1"_s);
    layout->addWidget(m_spl1);

    m_pnlLeft = new QWidget(m_spl1);
    m_pnlLeft->setObjectName(u"pnlLeft"_s);
    auto* left = new QVBoxLayout(m_pnlLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    m_pnlTop = new QWidget(m_pnlLeft);
    m_pnlTop->setObjectName(u"pnlTop"_s);
    m_lblVersion = new QLabel(u"Ver."_s, m_pnlTop);
    m_cmbVersion = new TqvComboBox(m_pnlTop);
    m_cmbVersion->setObjectName(u"cmbVersion"_s);
    m_cmbVersion->setDropDownList(true);
    m_lblFind = new QLabel(u"検索"_s, m_pnlTop);
    m_txtFind = new TqvStrEdit(m_pnlTop);
    m_txtFind->setObjectName(u"txtFind"_s);
    left->addWidget(m_pnlTop);
    m_lstTemplate = new QTreeWidget(m_pnlLeft);
    m_lstTemplate->setObjectName(u"lstTemplate"_s);
    m_lstTemplate->setHeaderHidden(true);
    m_lstTemplate->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstTemplate->setSelectionBehavior(QAbstractItemView::SelectRows);
    left->addWidget(m_lstTemplate, 1);

    m_txtSQL = new TqvMemo(m_spl1);
    m_txtSQL->setObjectName(u"txtSQL"_s);
    m_txtSQL->setReadOnly(true);
    m_txtSQL->indicatorDefine(QsciScintilla::TextColorIndicator, kHeadingIndicator);
    m_txtSQL->setIndicatorForegroundColor(QColor(0x00, 0x00, 0xFF), kHeadingIndicator);
    m_spl1->addWidget(m_pnlLeft);
    m_spl1->addWidget(m_txtSQL);
    m_spl1->setStretchFactor(1, 1);
    m_spl1->setSizes({200, 440});
    placeTopRow(true);
}

// Places the controls by hand, as the panel has no layout. The find box moves from 26 up to 2 when
// the version row is hidden; at 22 high it ends at 48 of 52 or at 24 of 28, leaving 4 below in
// both cases. The boxes run from 40 to 186 of the width 190.
void TfrmTemplate::placeTopRow(bool withVersions)
{
    const int width = 190;
    m_lblVersion->setVisible(withVersions);
    m_cmbVersion->setVisible(withVersions);
    m_lblVersion->setGeometry(4, 6, 34, 16);
    m_cmbVersion->setGeometry(40, 2, width - 44, 22);
    const int findTop = withVersions ? 26 : 2;
    m_lblFind->setGeometry(4, findTop + 4, 34, 16);
    m_txtFind->setGeometry(40, findTop, width - 44, 22);
    m_pnlTop->setFixedHeight(withVersions ? kTopWithVersions : kTopFindOnly);
    m_pnlTop->setMinimumWidth(width);
}

bool TfrmTemplate::VersionRowShown() const
{
    // isVisibleTo also answers correctly before the window is shown, when isVisible would be false
    // for every child.
    return m_cmbVersion->isVisibleTo(this);
}

void TfrmTemplate::connectSignals()
{
    connect(m_cmbVersion, &QComboBox::currentIndexChanged, this, [this] { LoadVersion(); });
    connect(m_txtFind, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The find box takes upper case only, like the words it looks for.
        const QString upper = text.toUpper();
        if (upper != text) {
            const int pos = m_txtFind->cursorPosition();
            // setText puts the cursor at the end, so typing in the middle of a word needs the old
            // position back. It does not emit textEdited, so this handler is not entered again.
            m_txtFind->setText(upper);
            m_txtFind->setCursorPosition(pos);
        }
    });
    connect(m_txtFind, &QLineEdit::editingFinished, this, &TfrmTemplate::findEdited);
    connect(m_lstTemplate, &QTreeWidget::currentItemChanged, this, [this] { m_changeTimer.start(); });
    connect(&m_changeTimer, &QTimer::timeout, this, &TfrmTemplate::ShowSelection);
}

void TfrmTemplate::fillVersions()
{
    m_versions = TemplateVersions(m_folder);
    {
        // Clearing, adding and selecting would each emit currentIndexChanged and load a file; the
        // caller loads once, after this.
        const QSignalBlocker block(m_cmbVersion);
        m_cmbVersion->clear();
        for (const TemplateVersion& v : m_versions)
            m_cmbVersion->addItem(v.caption);
        // The last version is preselected. With no versions this is -1, which means no selection.
        m_cmbVersion->setCurrentIndex(int(m_versions.size()) - 1);
    }
    placeTopRow(m_versions.size() >= 2);
}

void TfrmTemplate::LoadVersion()
{
    // Emptied first, so a file that cannot be read leaves an empty tree under the new version
    // instead of the previous version's entries.
    FTplData = {};
    const int index = m_cmbVersion->currentIndex();
    if (index >= 0 && std::size_t(index) < m_versions.size()) {
        try {
            FTplData = LoadTemplateFile(m_versions[std::size_t(index)].path);
        } catch (const TextFileError& e) {
            MsgBox(QString::fromUtf8(e.what()), MB_ICONERROR);
        }
    }
    BuildTree();
}

void TfrmTemplate::findEdited()
{
    // editingFinished comes on Enter and also when the box loses the focus; without this test,
    // leaving the box would rebuild the tree and lose the user's place in it.
    if (m_txtFind->text() == m_lastFind)
        return;
    BuildTree();
}

void TfrmTemplate::BuildTree()
{
    const WaitCursor wait;
    m_lastFind = m_txtFind->text();
    // A timer still running from the old tree would otherwise fire after the rebuild.
    m_changeTimer.stop();
    // With the tree's signals blocked, setting the current item below does not start the timer.
    // The text pane therefore stays empty after a rebuild unless ShowSelection is called directly.
    const QSignalBlocker block(m_lstTemplate);
    m_lstTemplate->clear();
    m_txtSQL->clear();
    addNodes(m_lstTemplate, nullptr, TemplateTree(FTplData, m_lastFind));
    m_lstTemplate->expandAll();
    if (m_lstTemplate->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem* first = m_lstTemplate->topLevelItem(0);
    m_lstTemplate->scrollToItem(first, QAbstractItemView::PositionAtTop);
    m_lstTemplate->setCurrentItem(first);
    if (m_lastFind.trimmed().isEmpty())
        return;
    // The iterator visits a parent before its children, so the first match can be a category,
    // whose text pane is empty. If no caption contains the find text, the first item stays
    // current.
    for (QTreeWidgetItemIterator it(m_lstTemplate); *it; ++it) {
        if ((*it)->text(0).contains(m_lastFind)) {
            m_lstTemplate->setCurrentItem(*it);
            m_lstTemplate->scrollToItem(*it);
            ShowSelection();
            break;
        }
    }
}

void TfrmTemplate::ShowSelection()
{
    m_changeTimer.stop();
    m_txtSQL->clear();
    const QTreeWidgetItem* item = m_lstTemplate->currentItem();
    // No current item is treated like a category: the pane has been cleared and stays empty.
    const int entry = item ? item->data(0, kEntryRole).toInt() : -1;
    if (entry < 0)
        return;
    const AssembledTemplate text = AssembleTemplate(FTplData, entry);
    m_txtSQL->setText(text.lines.join(u"\r\n"_s));
    // The editor counts characters, while QString counts UTF-16 units: a letter plus one character
    // outside the basic plane has size 3 but length 2 here. Using size would run past the end of
    // such a line.
    for (const int row : text.headingRows)
        m_txtSQL->fillIndicatorRange(row, 0, row, int(text.lines[row].toUcs4().size()), kHeadingIndicator);
    m_txtSQL->Jump(1);
}

void TfrmTemplate::loadPlacement()
{
    if (!Registry || !Registry->OpenKey(SettingsKey(), true))
        return;
    const int state = Registry->GetInteger(u"WindowState"_s, 0);
    // A window closed minimised opens normal: it would otherwise open out of sight.
    if (state == 2) {
        setWindowState(Qt::WindowMaximized);
    } else {
        // The window's present geometry is the default, so a first start keeps 640 by 480.
        resize(Registry->GetInteger(u"Width"_s, width()), Registry->GetInteger(u"Height"_s, height()));
        move(Registry->GetInteger(u"Left"_s, x()), Registry->GetInteger(u"Top"_s, y()));
    }
    try {
        Registry->CloseKey();
    } catch (...) {
        // A settings file that cannot be saved now is reported by the program's save at exit.
    }
}

void TfrmTemplate::savePlacement()
{
    if (!Registry || !Registry->OpenKey(SettingsKey(), true))
        return;
    // Minimised goes before maximised because both can be set at once; loadPlacement opens a
    // stored 1 as a normal window.
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    Registry->WriteInteger(u"WindowState"_s, state);
    // A maximised or minimised window leaves the last normal position and size in the settings.
    if (state == 0) {
        Registry->WriteInteger(u"Left"_s, x());
        Registry->WriteInteger(u"Top"_s, y());
        Registry->WriteInteger(u"Width"_s, width());
        Registry->WriteInteger(u"Height"_s, height());
    }
    // The destructor calls this, and an exception leaving it would end the program.
    try {
        Registry->CloseKey();
    } catch (...) {
        // As in loadPlacement: closing a reference must not fail over its position.
    }
}
