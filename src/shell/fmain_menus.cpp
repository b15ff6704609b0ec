#include "shell/fmain.h"

#include "core/qvsub.h"
#include "shell/iobjectlistwindow.h"

#include <QMdiSubWindow>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {
int virtualKeyToQt(int vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk;
    if (vk >= 0x70 && vk <= 0x87)
        return Qt::Key_F1 + (vk - 0x70);
    switch (vk) {
    case 0x08: return Qt::Key_Backspace;
    case 0x09: return Qt::Key_Tab;
    case 0x0D: return Qt::Key_Return;
    case 0x1B: return Qt::Key_Escape;
    case 0x20: return Qt::Key_Space;
    case 0x21: return Qt::Key_PageUp;
    case 0x22: return Qt::Key_PageDown;
    case 0x23: return Qt::Key_End;
    case 0x24: return Qt::Key_Home;
    case 0x25: return Qt::Key_Left;
    case 0x26: return Qt::Key_Up;
    case 0x27: return Qt::Key_Right;
    case 0x28: return Qt::Key_Down;
    case 0x2D: return Qt::Key_Insert;
    case 0x2E: return Qt::Key_Delete;
    default: return 0;
    }
}

// Removes the items built from files: everything above the separator that ends that part.
void clearAbove(QMenu* menu, QAction* separator)
{
    while (!menu->actions().isEmpty() && menu->actions().first() != separator) {
        QAction* item = menu->actions().first();
        menu->removeAction(item);
        item->deleteLater();
    }
}
}

QString TfrmMain::RootSetting(const QString& name)
{
    if (!Registry || !Registry->OpenKeyReadOnly(QString::fromUtf16(kRegistryKey)))
        return QString();
    const QString value = Registry->GetString(name, QString());
    Registry->CloseKey();
    return value;
}

QKeySequence TfrmMain::ShortCutToKeySequence(int shortCut)
{
    const int key = virtualKeyToQt(shortCut & 0xFF);
    if (key == 0)
        return QKeySequence();
    int modifiers = 0;
    if (shortCut & 0x2000)
        modifiers |= Qt::SHIFT;
    if (shortCut & 0x4000)
        modifiers |= Qt::CTRL;
    if (shortCut & 0x8000)
        modifiers |= Qt::ALT;
    return QKeySequence(key | modifiers);
}

void TfrmMain::forEachObjectList(const std::function<void(IObjectListWindow&)>& visit) const
{
    const std::vector<QMdiSubWindow*> children = childWindows();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (IObjectListWindow* list = objectList((*it)->widget()))
            visit(*list);
    }
}

void TfrmMain::SetCommandList()
{
    clearAbove(m_mnuCommandMenu, m_mnuTB1);
    for (const UserCommandEntry& entry : ReadUserCommands(AppDataDir + u"USERCMD"_s)) {
        auto* item = new QAction(entry.name, m_mnuCommandMenu);
        item->setShortcut(ShortCutToKeySequence(entry.shortCut));
        const QString caption = entry.name;
        connect(item, &QAction::triggered, this, [this, caption] { mnuUserCommandClick(caption); });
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
    m_reportTypeIndex = std::move(typeIndex);
}

void TfrmMain::mnuUserCommandClick(const QString& caption)
{
    if (IObjectListWindow* list = objectList(CurrentForm())) {
        try {
            list->UserCommandClick(caption);
        } catch (...) {
        }
    }
}

void TfrmMain::mnuReportClick(const QString& caption, int outputType)
{
    if (IObjectListWindow* list = objectList(CurrentForm())) {
        try {
            list->ReportClick(caption, outputType);
        } catch (...) {
        }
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
        m_items.remove(QString::fromUtf16(page.item));
        if (!RootSetting(QString::fromUtf16(page.setting)).isEmpty())
            (void)addItem(m_mnuHelpHomePage, QString::fromUtf16(page.item), QString::fromUtf16(page.action));
    }
    m_mnuHelpHomePage->menuAction()->setVisible(!m_mnuHelpHomePage->actions().isEmpty());
}
