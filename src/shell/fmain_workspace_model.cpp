/*
 * Makes the titles of remembered objects and searches and changes the lists that hold them. The
 * recent functions read the shared RecentObjects, grouped by connection label, while the workspace
 * functions work on the list the caller passes. Workspace entries are matched by object and
 * connection, so a renamed entry can still be found. Saving is left to the caller, who learns from
 * the result of a change whether there is anything to save.
 */
#include "shell/fmain_workspace_model.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString RememberedTitle(int ObjectType, const QString& DataBase, const QString& Schema, const QString& ObjectName,
                        const QString& ParentObject, TitleKind kind)
{
    // An index IX1 on table T gives "IX1 (Sales.dbo.T)". With a blank parent the recent title is
    // "IX1 (Sales.dbo)", while the workspace title keeps the final dot, "IX1 (Sales.dbo.)".
    const bool withParent = ObjectType == kIndexObjectType
                            && (kind == TitleKind::WorkSpace || !ParentObject.trimmed().isEmpty());
    QString title = ObjectName + u" ("_s + DataBase + u'.' + Schema;
    if (withParent)
        title += u'.' + ParentObject;
    return title + u')';
}

TqvRecentObject RecentEntry(const QString& label, int ObjectType, const QString& DataBase, const QString& Schema,
                            const QString& ObjectName, const QString& ParentObject)
{
    TqvRecentObject e;
    e.ObjectType = ObjectType;
    e.Title = RememberedTitle(ObjectType, DataBase, Schema, ObjectName, ParentObject, TitleKind::Recent);
    e.Schema = Schema;
    e.ObjectName = ObjectName;
    e.ParentObject = ParentObject;
    e.DataBase = DataBase;
    e.Connect = label;
    return e;
}

QList<TqvRecentObject> RecentGroup(const QString& label)
{
    for (const QList<TqvRecentObject>& group : std::as_const(RecentObjects)) {
        // A group carries no label of its own; its first entry's Connect stands for all. Empty
        // groups are skipped because first() needs an element.
        if (!group.isEmpty() && group.first().Connect == label)
            return group;
    }
    return {};
}

QList<TqvRecentObject> RecentMenuEntries(const QString& label)
{
    // mid stops at the end of the list, so a shorter group is returned whole.
    return RecentGroup(label).mid(0, kRecentObjectsShown);
}

std::optional<TqvRecentObject> RecentEntryByTitle(const QString& label, const QString& title)
{
    for (const TqvRecentObject& e : RecentGroup(label)) {
        if (e.Title == title)
            return e;
    }
    return std::nullopt;
}

bool SameWorkSpaceEntry(const TqvWorkSpace& a, const TqvWorkSpace& b)
{
    return a.ObjectType == b.ObjectType && a.ObjectName == b.ObjectName && a.DataBase == b.DataBase
           && a.Schema == b.Schema && a.ParentObject == b.ParentObject && a.Connect == b.Connect;
}

int AddToWorkSpace(QList<TqvWorkSpace>& list, const QList<TqvWorkSpace>& objects, const QString& label)
{
    int added = 0;
    for (TqvWorkSpace e : objects) {
        // The parent and label are settled before the comparison, or a table dragged with a parent
        // would not match its stored entry.
        if (e.ObjectType != kIndexObjectType)
            e.ParentObject.clear();
        e.Connect = label;
        // The list grows during the loop, so an object that occurs twice in one drop is added
        // once.
        if (std::any_of(list.cbegin(), list.cend(), [&](const TqvWorkSpace& w) { return SameWorkSpaceEntry(w, e); }))
            continue;
        e.Title = RememberedTitle(e.ObjectType, e.DataBase, e.Schema, e.ObjectName, e.ParentObject, TitleKind::WorkSpace);
        list.append(e);
        ++added;
    }
    return added;
}

bool RenameWorkSpaceEntry(QList<TqvWorkSpace>& list, const TqvWorkSpace& item, const QString& title)
{
    for (TqvWorkSpace& e : list) {
        if (SameWorkSpaceEntry(e, item)) {
            // An unchanged title counts as no change, which spares the caller a save.
            if (e.Title == title)
                return false;
            e.Title = title;
            return true;
        }
    }
    return false;
}

bool RemoveWorkSpaceEntry(QList<TqvWorkSpace>& list, const TqvWorkSpace& item)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const TqvWorkSpace& e) { return SameWorkSpaceEntry(e, item); });
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

QList<TqvWorkSpace> ShownWorkSpaceEntries(const QList<TqvWorkSpace>& list, const QStringList& labels)
{
    QList<TqvWorkSpace> shown;
    for (const TqvWorkSpace& e : list) {
        // Without any open connection labels is empty, and so is the result.
        if (labels.contains(e.Connect))
            shown.append(e);
    }
    std::stable_sort(shown.begin(), shown.end(), [](const TqvWorkSpace& a, const TqvWorkSpace& b) {
        return QString::localeAwareCompare(a.Title, b.Title) < 0;
    });
    return shown;
}
