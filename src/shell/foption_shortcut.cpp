/*
 * Lets the user assign keys to the program's actions in a tree with a row for each action below
 * its group. ShowShortCuts fills the rows and remembers the actions by name; captured keys then
 * change only the row texts, until StoreShortCuts writes them to the actions, which must still
 * exist by then. A key release on the tree passes from eventFilter to lstShortCutKeyUp, and
 * CaptureShortCut decides whether it assigns, clears or is ignored. While the tree has the focus,
 * a second, application-wide filter holds back the help key.
 */
#include "shell/foption_shortcut.h"

#include "controls/qvcomctrls.h"
#include "controls/qvkeycode.h"
#include "core/qvsub_shortcut.h"
#include "core/widgets/qvsub_msg.h"
#include "shell/fmain_actions.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Keys that move through the tree; every other key press is kept from the tree, so a
// letter never jumps to a row by its caption before its release is captured.
bool movesInTree(int key)
{
    switch (key) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
        return true;
    default:
        return false;
    }
}
} // namespace

TShortCutCapture CaptureShortCut(QKeyCombination key)
{
    // Only Shift, Ctrl and Alt count as held; the keypad flag is left out so that it neither makes
    // a plain key acceptable nor ends up in the stored text.
    const Qt::KeyboardModifiers held =
        key.keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    int code = key.key();
    Qt::KeyboardModifiers modifiers = held;
    // Qt reports Shift+Tab as a key of its own, Backtab. It is turned back into Tab with Shift, so
    // the text becomes "Shift+Tab".
    if (code == Qt::Key_Backtab) {
        code = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    // Space clears the shortcut whatever modifiers are held, so no combination with Space can be
    // assigned.
    if (code == Qt::Key_Space)
        return {TShortCutCapture::Clear, {}};
    const bool keypad = key.keyboardModifiers() & Qt::KeypadModifier;
    const bool letterOrDigit =
        (code >= Qt::Key_0 && code <= Qt::Key_9 && !keypad) || (code >= Qt::Key_A && code <= Qt::Key_Z);
    const int punctuation = PunctuationVirtualKey(code);
    // A letter or digit needs at least one modifier, and Shift alone is enough: A is ignored,
    // Ctrl+A gives "Ctrl+A". Tab and F1 to F10 are accepted on their own. The punctuation ranges
    // leave out 191 and 222.
    const bool accepted = code == Qt::Key_Tab || (letterOrDigit && held != Qt::NoModifier)
                          || (code >= Qt::Key_F1 && code <= Qt::Key_F10)
                          || (punctuation >= 186 && punctuation <= 190) || (punctuation >= 192 && punctuation <= 221)
                          || punctuation == 223;
    if (!accepted)
        return {};
    return {TShortCutCapture::Assign,
            QKeySequence(QKeyCombination(modifiers, Qt::Key(code))).toString(QKeySequence::PortableText)};
}

TfraShortCut::TfraShortCut(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"fraShortCut"_s);
    createLayout();
}

TfraShortCut::~TfraShortCut()
{
    // Takes the application filter off if the tree still had the focus; otherwise this does
    // nothing.
    lstShortCutExit();
}

void TfraShortCut::createLayout()
{
    auto* layout = new QVBoxLayout(this);
    m_tree = new TqvTreeView(this);
    m_tree->setObjectName(u"lstShortCut"_s);
    m_tree->setHeaderSections({{u"機能"_s, 300}, {u"ショートカット"_s, 150}});
    m_tree->header()->setObjectName(u"hedShortCut"_s);
    m_tree->setHeaderHidden(false);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // The selected row shows the same with and without the focus: white on the highlight.
    QPalette palette = m_tree->palette();
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, highlight);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    m_tree->setPalette(palette);
    m_tree->installEventFilter(this);
    layout->addWidget(m_tree, 1);

    m_lblHint = new QLabel(kHintText, this);
    m_lblHint->setObjectName(u"lblShortCut"_s);
    m_lblHint->setWordWrap(true);
    layout->addWidget(m_lblHint);
}

void TfraShortCut::ShowShortCuts(const QList<TShortCutGroup>& groups, const ActionLookup& lookup)
{
    // The rows and the map are emptied together, because a row finds its action only through the
    // name in the map.
    m_tree->clear();
    m_actions.clear();
    for (const TShortCutGroup& group : groups) {
        TqvTreeNode* groupRow = m_tree->addNode(nullptr, group.caption);
        for (const QString& name : group.actions) {
            QAction* action = lookup ? lookup(name) : nullptr;
            // A name without an action gets no row, but its group row stays, even when it ends up
            // empty.
            if (!action)
                continue;
            TqvTreeNode* row = m_tree->addNode(groupRow, CaptionWithoutMnemonic(action->text()));
            // The name in Data is also what marks an action row. Group rows leave Data unset, and
            // lstShortCutKeyUp uses that to ignore keys pressed on them.
            row->Data = name;
            row->setSubItem(0, action->shortcut().toString(QKeySequence::PortableText));
            m_actions[name] = action;
        }
    }
    m_tree->expandAll();
    // The first row is a group, so keys assign nothing until the user moves to an action.
    if (QTreeWidgetItem* first = m_tree->topLevelItem(0)) {
        m_tree->setCurrentItem(first);
        m_tree->scrollToItem(first, QAbstractItemView::PositionAtTop);
    }
}

QList<TqvTreeNode*> TfraShortCut::actionRows() const
{
    QList<TqvTreeNode*> rows;
    for (int g = 0; g < m_tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = m_tree->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            if (TqvTreeNode* row = m_tree->node(group->child(i)))
                rows << row;
        }
    }
    return rows;
}

QStringList TfraShortCut::ActionNames() const
{
    QStringList names;
    for (const TqvTreeNode* row : actionRows())
        names << row->Data.toString();
    return names;
}

TqvTreeNode* TfraShortCut::actionRow(const QString& actionName) const
{
    for (TqvTreeNode* row : actionRows()) {
        if (row->Data.toString() == actionName)
            return row;
    }
    return nullptr;
}

void TfraShortCut::StoreShortCuts() const
{
    for (const TqvTreeNode* row : actionRows()) {
        const auto it = m_actions.find(row->Data.toString());
        // The row text is the only record of an edit. Rows that were not changed are written back
        // too, from the text ShowShortCuts gave them.
        if (it != m_actions.end() && it->second)
            it->second->setShortcut(TextToShortcut(row->SubItems().value(0)));
    }
}

QString TfraShortCut::ShortCutText(const QString& actionName) const
{
    const TqvTreeNode* row = actionRow(actionName);
    // An empty result means either that the action has no shortcut or that it has no row.
    return row ? row->SubItems().value(0) : QString();
}

void TfraShortCut::SelectAction(const QString& actionName)
{
    if (TqvTreeNode* row = actionRow(actionName))
        m_tree->setCurrentItem(row);
}

void TfraShortCut::lstShortCutKeyUp(QKeyCombination key)
{
    TqvTreeNode* row = m_tree->node(m_tree->currentItem());
    if (!row || !row->Data.isValid())
        return;   // a group row
    const TShortCutCapture capture = CaptureShortCut(key);
    if (capture.kind == TShortCutCapture::Ignore)
        return;
    if (capture.kind == TShortCutCapture::Clear) {
        row->setSubItem(0, QString());
        return;
    }
    // The search covers all groups. Comparing texts works because rows and captures both use the
    // portable form, and a capture is never empty, so rows without a shortcut don't match. On a
    // match both rows keep what they had.
    for (const TqvTreeNode* other : actionRows()) {
        if (other != row && other->SubItems().value(0) == capture.text) {
            MsgBoxFmt(u"同じ%sが既に存在しています。"_s, {u"ショートカット"_s}, MB_ICONWARNING);
            return;
        }
    }
    row->setSubItem(0, capture.text);
}

void TfraShortCut::lstShortCutEnter()
{
    // The help key is the program's, taken on its press before the focused control sees it;
    // while the tree has the focus the press is dropped here first (the latest application
    // filter runs first), so its release reaches the tree as a key to assign.
    if (!m_helpDetached) {
        qApp->installEventFilter(this);
        m_helpDetached = true;
    }
}

void TfraShortCut::lstShortCutExit()
{
    if (m_helpDetached) {
        qApp->removeEventFilter(this);
        m_helpDetached = false;
    }
}

bool TfraShortCut::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched != m_tree) {
        // The application filter, installed only while the tree has the focus.
        if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1
            && QApplication::focusWidget() == m_tree)
            return true;
        return false;
    }
    // While the application filter is on, events for the tree pass here first through it and then
    // through the tree's own filter. Returning true ends the delivery, so a release is captured
    // once. FocusOut returns false and arrives twice, where m_helpDetached makes the second call
    // do nothing.
    switch (type) {
    case QEvent::FocusIn:
        lstShortCutEnter();
        break;
    case QEvent::FocusOut:
        lstShortCutExit();
        break;
    case QEvent::ShortcutOverride:
        // Every key is meant for the tree, never for the program's shortcuts.
        event->accept();
        return true;
    case QEvent::KeyPress:
        // The press is only swallowed; the assignment waits for the release. Movement keys go on
        // to the tree, and their later release is ignored by CaptureShortCut.
        if (!movesInTree(static_cast<QKeyEvent*>(event)->key())) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A held key sends repeated releases, and only the real one counts. The modifiers are
        // those at that moment: letting go of Ctrl before A leaves a plain A, which is ignored.
        if (!key->isAutoRepeat())
            lstShortCutKeyUp(key->keyCombination());
        event->accept();
        return true;
    }
    default:
        break;
    }
    return false;
}
