// The recent objects: entering opened objects and the File menu's list of them.
#include "shell/fmain.h"

#include "core/qvsub_options.h"
#include "core/qvsub_workspace.h"
#include "shell/fmain_workspace_model.h"
#include "shell/fobject.h"
#include "shell/iobjectlistwindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

QString connectionLabel(QWidget* objectListWindow)
{
    const auto* list = dynamic_cast<const IObjectListWindow*>(objectListWindow);
    return list ? list->GetConnectInfo(QString(), QString(), true) : QString();
}

// A menu caption shows "&" only doubled; a single one would mark the next letter as the key.
QString menuCaption(const QString& text)
{
    QString caption = text;
    return caption.replace(u'&', u"&&"_s);
}

} // namespace

void TfrmMain::RecentObjectCheck(int ObjectType, const QString& DataBase, const QString& Schema,
                                 const QString& ObjectName, const QString& ParentObject)
{
    RecentObjectCheck(CurrentForm(), ObjectType, DataBase, Schema, ObjectName, ParentObject);
}

void TfrmMain::RecentObjectCheck(QWidget* objectListWindow, int ObjectType, const QString& DataBase,
                                 const QString& Schema, const QString& ObjectName, const QString& ParentObject)
{
    const QString label = connectionLabel(objectListWindow);
    if (label.isEmpty())
        return;
    PutRecentObject(RecentEntry(label, ObjectType, DataBase, Schema, ObjectName, ParentObject));
}

void TfrmMain::SetRecentObjectMenu()
{
    QAction* submenu = Item(u"mnuRecentObject"_s);
    submenu->setEnabled(false);
    // The connection's own label, not the connection box's text: on Azure the box shows the
    // login the server reports, which the stored labels never carry.
    const QString label = connectionLabel(CurrentForm());
    const QList<TqvRecentObject> entries = label.isEmpty() ? QList<TqvRecentObject>() : RecentMenuEntries(label);
    for (int j = 0; j < kRecentObjectsShown; ++j) {
        QAction* slot = Item(u"mnuRecentObject"_s + QString::number(j));
        if (j >= entries.size()) {
            slot->setVisible(false);
            continue;
        }
        slot->setText(menuCaption(entries[j].Title));
        slot->setData(entries[j].Title);
        slot->setIcon(m_imgButton.icon(entries[j].ObjectType));
        slot->setVisible(true);
    }
    submenu->setEnabled(!entries.isEmpty());
}

void TfrmMain::mnuRecentObjectClick(QAction* Sender)
{
    if (!Sender)
        return;
    const std::optional<TqvRecentObject> entry =
        RecentEntryByTitle(connectionLabel(CurrentForm()), Sender->data().toString());
    if (entry)
        (void)openRemembered(*entry, int(Option.OpenMode), 0);
}

bool TfrmMain::openRemembered(const TqvWorkSpace& entry, int openMode, int topRecord)
{
    auto* form = qobject_cast<TfrmObject*>(GetDBForm(entry.Connect));
    if (!form)
        return false;
    const QPointer<TfrmObject> owner(form);
    const QString parent = entry.ObjectType == kIndexObjectType ? entry.ParentObject : QString();
    (void)form->OpenObject(entry.ObjectType, entry.DataBase, entry.Schema, entry.ObjectName, TOpenMode(openMode), true,
                           topRecord, parent);
    if (!owner)
        return true;
    // The object belongs to the entry's connection, whichever connection is current.
    RecentObjectCheck(form, entry.ObjectType, entry.DataBase, entry.Schema, entry.ObjectName, entry.ParentObject);
    return true;
}
