/*
 * Rebuilds the menu parts that come from files and settings, and passes clicks on them to the
 * current object list window. SetCommandList and SetReportList clear the items above a fixed
 * separator, insert the newly read ones before it, then call the method of the same name on each
 * open object list. SetReportTypeLookup supplies the function used while reading reports, so it
 * has to come before the SetReportList that needs it. SetHomePage fills its submenu only with
 * pages whose address is configured.
 */
#include "shell/fmain.h"

#include "controls/qvkeycode.h"
#include "core/qvsub.h"
#include "core/widgets/qvsub_error.h"
#include "shell/fmain_actions.h"
#include "shell/iobjectlistwindow.h"

#include <QMdiSubWindow>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {
// Removes the items built from files: everything above the separator that ends that part.
void clearAbove(QMenu* menu, QAction* separator)
{
    // The separator must be in the menu, or the loop empties it completely.
    while (!menu->actions().isEmpty() && menu->actions().first() != separator) {
        QAction* item = menu->actions().first();
        menu->removeAction(item);
        // Deletion waits for the event loop, so an item whose triggered signal is still being
        // delivered stays valid.
        item->deleteLater();
    }
}
}

QString TfrmMain::RootSetting(const QString& name)
{
    // An empty result covers a missing Registry, a key that cannot be opened and an absent value
    // alike. The shared object is opened and closed here, so do not call this while another method
    // has a key open on it.
    if (!Registry || !Registry->OpenKeyReadOnly(QString::fromUtf16(kRegistryKey)))
        return QString();
    const QString value = Registry->GetString(name, QString());
    Registry->CloseKey();
    return value;
}

QKeySequence TfrmMain::ShortCutToKeySequence(int shortCut)
{
    // The leading :: selects the free function; without it this member would call itself without
    // end.
    return ::ShortCutToKeySequence(shortCut);
}

void TfrmMain::forEachObjectList(const std::function<void(IObjectListWindow&)>& visit) const
{
    const std::vector<QMdiSubWindow*> children = childWindows();
    // Visits the child windows from last to first and passes over those that are not object lists.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (IObjectListWindow* list = objectList((*it)->widget()))
            visit(*list);
    }
}

void TfrmMain::SetCommandList()
{
    clearAbove(m_mnuCommandMenu, m_mnuTB1);
    for (const UserCommandEntry& entry : ReadUserCommands(AppDataDir + u"USERCMD"_s)) {
        // "&" in a name is a character, not a mnemonic; the name itself travels in the data.
        auto* item = new QAction(QString(entry.name).replace(u'&', u"&&"_s), m_mnuCommandMenu);
        item->setData(entry.name);
        item->setShortcut(ShortCutToKeySequence(entry.shortCut));
        // The handler outlives the loop's entry, so it captures its own copy of the name.
        const QString caption = entry.name;
        connect(item, &QAction::triggered, this, [this, caption] { mnuUserCommandClick(caption); });
        // Inserting each item directly before the separator keeps the order of the entries and
        // leaves them where clearAbove will find them.
        m_mnuCommandMenu->insertAction(m_mnuTB1, item);
    }
    forEachObjectList([](IObjectListWindow& list) { list.SetCommandList(); });
}

void TfrmMain::SetReportList()
{
    clearAbove(m_mnuReportMenu, m_mnuTB2);
    for (const ReportEntry& entry : ReadReportList(AppDataDir + u"xlsdef"_s, m_reportTypeIndex)) {
        auto* item = new QAction(entry.name, m_mnuReportMenu);
        item->setData(entry.tag);
        const QString caption = entry.name;
        const int outputType = entry.tag;
        connect(item, &QAction::triggered, this,
                [this, caption, outputType] { mnuReportClick(caption, outputType); });
        m_mnuReportMenu->insertAction(m_mnuTB2, item);
    }
    forEachObjectList([](IObjectListWindow& list) { list.SetReportList(); });
}

void TfrmMain::SetReportTypeLookup(std::function<int(const QString&)> typeIndex)
{
    // Items already in the menu stay as they are until SetReportList runs again.
    m_reportTypeIndex = std::move(typeIndex);
}

void TfrmMain::mnuUserCommandClick(const QString& caption)
{
    // When the current window is not an object list, the click does nothing.
    if (IObjectListWindow* list = objectList(CurrentForm())) {
        RunUserAction([&] { list->UserCommandClick(caption); }, CommandFailureText(caption));
    }
}

void TfrmMain::mnuReportClick(const QString& caption, int outputType)
{
    if (IObjectListWindow* list = objectList(CurrentForm())) {
        RunUserAction([&] { list->ReportClick(caption, outputType); }, CommandFailureText(caption));
    }
}

void TfrmMain::SetHomePage()
{
    // The items are the page commands themselves: clearing never deletes them.
    m_mnuHelpHomePage->clear();
    const struct {
        const char16_t* item;
        const char16_t* action;
        const char16_t* setting;
    } pages[] = {
        {u"mnuHelpHomePageTop", u"actHelpHomePageTop", u"HomePageUrl"},
        {u"QuarvelFAQ", u"actHelpHomePageFAQ", u"FAQPageUrl"},
    };
    for (const auto& page : pages) {
        // The old entry goes even if the page is not added again, so a page whose address was
        // removed does not linger in m_items.
        m_items.remove(QString::fromUtf16(page.item));
        if (!RootSetting(QString::fromUtf16(page.setting)).isEmpty())
            (void)addItem(m_mnuHelpHomePage, QString::fromUtf16(page.item), QString::fromUtf16(page.action));
    }
    // With no page configured, the whole submenu disappears instead of opening empty.
    m_mnuHelpHomePage->menuAction()->setVisible(!m_mnuHelpHomePage->actions().isEmpty());
}
