#include "shell/fmain.h"

#include "shell/fobject_list_sql.h"
#include "shell/iobjectlistwindow.h"
#include "shell/shell_sql.h"

#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// What an entry of the connection box keeps besides its window: the connection's text and
// the number that tells it from other open entries with that text.
constexpr int kConnectionTextRole = Qt::UserRole;
constexpr int kConnectionNumberRole = Qt::UserRole + 1;

// Where the keyboard goes in a child that has not had it yet: its first control that takes
// the focus by tab, else the child itself.
QWidget* firstFocusable(QWidget* child)
{
    for (QWidget* w = child->nextInFocusChain(); w && w != child; w = w->nextInFocusChain()) {
        if (child->isAncestorOf(w) && w->isVisibleTo(child) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return child;
}

} // namespace

IObjectListWindow* TfrmMain::objectList(QWidget* w)
{
    return dynamic_cast<IObjectListWindow*>(w);
}

std::vector<QMdiSubWindow*> TfrmMain::childWindows() const
{
    const QList<QMdiSubWindow*> list = m_mdi->subWindowList(QMdiArea::CreationOrder);
    return {list.begin(), list.end()};
}

int TfrmMain::AddConnection(QWidget* objectWindow, const QString& text)
{
    // The text's own entries keep their numbers for their lives; a new one takes the lowest
    // free one, so two open entries never read alike.
    QList<int> taken;
    for (int i = 0; i < m_cmbDBName->count(); ++i) {
        if (m_cmbDBName->itemData(i, kConnectionTextRole).toString() == text)
            taken << m_cmbDBName->itemData(i, kConnectionNumberRole).toInt();
    }
    int number = 1;
    while (taken.contains(number))
        ++number;
    m_dbForms.emplace_back(objectWindow);
    m_cmbDBName->addItem(text + ConnectionNumberSuffix(number));
    const int entry = m_cmbDBName->count() - 1;
    m_cmbDBName->setItemData(entry, text, kConnectionTextRole);
    m_cmbDBName->setItemData(entry, number, kConnectionNumberRole);
    // A window that vanishes without leaving the box must not stay selectable.
    connect(objectWindow, &QObject::destroyed, &m_connectionWatch,
            [this](QObject* gone) { purgeClosedConnections(gone); });
    m_cmbDBName->setCurrentIndex(entry);
    cmbDBNameChange();
    return number;
}

void TfrmMain::RemoveConnection(QWidget* objectWindow)
{
    // A window can stay open after leaving the box: its end is no longer this frame's concern.
    disconnect(objectWindow, nullptr, &m_connectionWatch, nullptr);
    for (std::size_t i = m_dbForms.size(); i-- > 0;) {
        if (m_dbForms[i] == objectWindow) {
            m_dbForms.erase(m_dbForms.begin() + static_cast<std::ptrdiff_t>(i));
            m_cmbDBName->removeItem(static_cast<int>(i));
        }
    }
    if (m_cmbDBName->count() > 0)
        m_cmbDBName->setCurrentIndex(m_cmbDBName->count() - 1);
    else
        m_cmbDBName->clear();
    cmbDBNameChange();
}

void TfrmMain::purgeClosedConnections(QObject* gone)
{
    // A widget announces its destruction before its guarded pointers clear, so compare too.
    bool removed = false;
    for (std::size_t i = m_dbForms.size(); i-- > 0;) {
        if (m_dbForms[i].isNull() || m_dbForms[i].data() == gone) {
            m_dbForms.erase(m_dbForms.begin() + static_cast<std::ptrdiff_t>(i));
            m_cmbDBName->removeItem(static_cast<int>(i));
            removed = true;
        }
    }
    if (!removed)
        return;
    if (m_cmbDBName->count() > 0)
        m_cmbDBName->setCurrentIndex(m_cmbDBName->count() - 1);
    cmbDBNameChange();
}

void TfrmMain::SelectConnection(const QWidget* objectWindow)
{
    const QSignalBlocker quiet(m_cmbDBName);
    m_cmbDBName->setCurrentIndex(ConnectionIndex(objectWindow));
}

QWidget* TfrmMain::ConnectionFormAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_dbForms.size()))
        return nullptr;
    return m_dbForms[static_cast<std::size_t>(index)];
}

int TfrmMain::ConnectionIndex(const QWidget* objectWindow) const
{
    if (!objectWindow)
        return -1;
    const auto at = std::find(m_dbForms.begin(), m_dbForms.end(), objectWindow);
    return at == m_dbForms.end() ? -1 : static_cast<int>(at - m_dbForms.begin());
}

QWidget* TfrmMain::CurrentForm() const
{
    return ConnectionFormAt(m_cmbDBName->currentIndex());
}

QWidget* TfrmMain::GetDBForm(const QString& ServerName) const
{
    const auto labelIs = [&ServerName](QWidget* w) {
        const IObjectListWindow* list = objectList(w);
        return list && list->GetConnectInfo(QString(), QString(), true) == ServerName;
    };
    if (QWidget* current = CurrentForm(); current && labelIs(current))
        return current;
    const std::vector<QMdiSubWindow*> children = childWindows();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (labelIs((*it)->widget()))
            return (*it)->widget();
    }
    return nullptr;
}

void TfrmMain::ShowChildWindow(QMdiSubWindow* sub)
{
    if (sub->isMinimized())
        sub->showNormal();
    else
        sub->show();
    m_mdi->setActiveSubWindow(sub);
    if (!isActiveWindow()) {
        // The activation that comes back (after a box shown while the child was built) gives
        // the keyboard to this window's last focus widget, and the child holding that one
        // becomes the active child again: the focus waits in this child instead.
        if (QWidget* child = sub->widget(); child && !child->isAncestorOf(focusWidget())) {
            QWidget* kept = child->focusWidget();
            (kept ? kept : firstFocusable(child))->setFocus(Qt::ActiveWindowFocusReason);
        }
        raise();
        activateWindow();
    }
}

QWidget* TfrmMain::FindWindow(const QMetaObject& AClass, const QString& ACaption, bool ShowWindow)
{
    const std::vector<QMdiSubWindow*> children = childWindows();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QWidget* w = (*it)->widget();
        if (!w || !w->metaObject()->inherits(&AClass) || w->windowTitle() != ACaption)
            continue;
        if (ShowWindow)
            ShowChildWindow(*it);
        return w;
    }
    return nullptr;
}

QString TfrmMain::DefMessageText(int count, int selected)
{
    if (selected <= 0)
        return QString::number(count) + u"個のオブジェクトがあります。"_s;
    return QString::number(count) + u"個中 "_s + QString::number(selected) + u"個のオブジェクトを選択中。"_s;
}

QString TfrmMain::LoopMessageText(int NowCount, int MaxCount)
{
    const QString hint = u" [ESC]キーを押すと処理を中断します。"_s;
    if (NowCount == 0 && MaxCount == 0)
        return hint;
    if (MaxCount <= 0)
        return QString::number(NowCount) + u"件処理中..."_s + hint;
    return QString::number(NowCount) + u" / "_s + QString::number(MaxCount) + hint;
}

void TfrmMain::SetDefMessage()
{
    if (const IObjectListWindow* list = objectList(CurrentForm())) {
        const int count = list->ObjectCount();
        const QString text = DefMessageText(count, list->SelectedObjectCount());
        m_pnlMessage->setText(list->ListReadFailed() ? ObjectListFailureStatus(count, text) : text);
    }
}

void TfrmMain::SetLoopMessage(int NowCount, int MaxCount)
{
    m_pnlMessage->setText(LoopMessageText(NowCount, MaxCount));
    // Loops that report progress do not return to the event loop between items.
    statusBar()->repaint();
}

void TfrmMain::SetMessage(const QString& text)
{
    m_pnlMessage->setText(text);
    statusBar()->repaint();
}

QString TfrmMain::MessageText() const
{
    return m_pnlMessage->text();
}

void TfrmMain::cmbDBNameChange()
{
    MenuUpdate();
    QWidget* current = CurrentForm();
    if (!current)
        return;
    for (QMdiSubWindow* sub : childWindows()) {
        if (sub->widget() == current) {
            sub->show();
            m_mdi->setActiveSubWindow(sub);
            break;
        }
    }
}
