/*
 * Keeps two global lists of remembered objects and copies them to and from the settings tree
 * behind the shared Registry object. Workspace entries sit under WORKSPACE\0, \1 and so on; recent
 * objects under RECENTOBJECT\DB<i>\<j>, one DB key per connection. A load builds a local list and
 * swaps it in at the end, while a save deletes the whole branch and writes it anew from memory.
 * PutRecentObject changes memory only, so SaveRecentObjects has to run afterwards for the change
 * to last.
 */
#include "core/qvsub_workspace.h"

#include "core/qvsub.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QList<TqvWorkSpace> WorkSpaces;
QList<QList<TqvRecentObject>> RecentObjects;

namespace {

// The key is closed before the names go back, because callers then open those subkeys one by one
// through the same Registry.
QStringList subKeyNames(const QString& key)
{
    if (!Registry->OpenKey(key, true))
        return {};
    const QStringList names = Registry->GetKeyNames();
    Registry->CloseKey();
    return names;
}

// An entry from its own key; a key that does not open leaves the entry empty.
TqvWorkSpace readEntry(const QString& key)
{
    TqvWorkSpace e;
    if (!Registry->OpenKey(key, false))
        return e;
    // An opened key without a type gives 45, a table, whereas a key that does not open leaves the
    // struct's own 0.
    e.ObjectType = Registry->GetInteger(u"ObjectType"_s, kDefaultWorkSpaceType);
    e.Title = Registry->GetString(u"Title"_s, QString());
    e.Schema = Registry->GetString(u"Schema"_s, QString());
    e.ObjectName = Registry->GetString(u"ObjectName"_s, QString());
    e.ParentObject = Registry->GetString(u"ParentObject"_s, QString());
    e.DataBase = Registry->GetString(u"DataBase"_s, QString());
    e.Connect = Registry->GetString(u"Connect"_s, QString());
    Registry->CloseKey();
    return e;
}

// The value names must stay the same as in readEntry, or a saved field comes back empty.
void writeEntry(const QString& key, const TqvWorkSpace& e)
{
    Registry->OpenKey(key, true);
    Registry->WriteInteger(u"ObjectType"_s, e.ObjectType);
    Registry->WriteString(u"Title"_s, e.Title);
    Registry->WriteString(u"Schema"_s, e.Schema);
    Registry->WriteString(u"ObjectName"_s, e.ObjectName);
    Registry->WriteString(u"ParentObject"_s, e.ParentObject);
    Registry->WriteString(u"DataBase"_s, e.DataBase);
    Registry->WriteString(u"Connect"_s, e.Connect);
    Registry->CloseKey();
}

// Both saves call this before writing. If five entries shrank to three, the old keys 3 and 4 would
// otherwise be loaded again.
void deleteRootSubKey(const QString& name)
{
    Registry->OpenKey(RegistryPath(), true);
    Registry->DeleteKey(name);
    Registry->CloseKey();
}

// Title is left out, so an object listed again under another title replaces its old entry. Connect
// is left out because PutRecentObject has already picked the list by it.
bool sameObject(const TqvRecentObject& a, const TqvRecentObject& b)
{
    return a.ObjectType == b.ObjectType && a.DataBase == b.DataBase && a.Schema == b.Schema
           && a.ObjectName == b.ObjectName && a.ParentObject == b.ParentObject;
}

} // namespace

void LoadWorkSpace()
{
    TqvRegistry::UpdateScope batch(*Registry);
    const QString key = RegistryPath(u"WORKSPACE"_s);
    const QStringList names = subKeyNames(key);
    QList<TqvWorkSpace> list;
    list.reserve(names.size());
    for (const QString& name : names)
        list.append(readEntry(key + u'\\' + name));
    // Replaced only once everything is read, so an exception on the way leaves the previous list
    // whole.
    WorkSpaces = std::move(list);
}

void SaveWorkSpace()
{
    TqvRegistry::UpdateScope batch(*Registry);
    deleteRootSubKey(u"WORKSPACE"_s);
    const QString key = RegistryPath(u"WORKSPACE"_s);
    for (qsizetype n = 0; n < WorkSpaces.size(); ++n)
        writeEntry(key + u'\\' + QString::number(n), WorkSpaces[n]);
    Registry->Flush();
}

void LoadRecentObjects()
{
    TqvRegistry::UpdateScope batch(*Registry);
    const QString key = RegistryPath(u"RECENTOBJECT"_s);
    QList<QList<TqvRecentObject>> lists;
    for (const QString& listName : subKeyNames(key)) {
        const QString listKey = key + u'\\' + listName;
        QStringList entries;
        if (Registry->OpenKey(listKey, false)) {
            entries = Registry->GetKeyNames();
            Registry->CloseKey();
        }
        QList<TqvRecentObject> list;
        list.reserve(entries.size());
        for (const QString& entry : entries)
            list.append(readEntry(listKey + u'\\' + entry));
        // Appended even when no entry was found, so an empty list can occur here; PutRecentObject
        // tests for that before it calls first().
        lists.append(std::move(list));
    }
    RecentObjects = std::move(lists);
}

void SaveRecentObjects()
{
    TqvRegistry::UpdateScope batch(*Registry);
    deleteRootSubKey(u"RECENTOBJECT"_s);
    const QString key = RegistryPath(u"RECENTOBJECT"_s);
    for (qsizetype i = 0; i < RecentObjects.size(); ++i) {
        const QList<TqvRecentObject>& list = RecentObjects[i];
        const QString listKey = key + u"\\DB"_s + QString::number(i);
        Registry->OpenKey(listKey, true);
        Registry->WriteString(u"Connect"_s, list.isEmpty() ? QString() : list.first().Connect);
        Registry->CloseKey();
        // Memory may hold 11 entries but 10 are stored: with a full list, j runs from 0 to 9 and
        // the oldest entry is not written.
        const qsizetype stored = std::min<qsizetype>(list.size(), kRecentObjectsStored);
        for (qsizetype j = 0; j < stored; ++j)
            writeEntry(listKey + u'\\' + QString::number(j), list[j]);
    }
    Registry->Flush();
}

void PutRecentObject(const TqvRecentObject& entry)
{
    // The first entry's Connect stands for the whole list, as new entries join only a list whose
    // first one matches. An empty list has nothing to compare and is passed over.
    auto list = std::find_if(RecentObjects.begin(), RecentObjects.end(), [&](const auto& l) {
        return !l.isEmpty() && l.first().Connect == entry.Connect;
    });
    if (list == RecentObjects.end()) {
        RecentObjects.append({entry});
        return;
    }
    // Removing comes before prepending, or the new entry would match itself and go too. With A, B,
    // C listed, putting C leaves A, B and then gives C, A, B.
    list->removeIf([&](const TqvRecentObject& e) { return sameObject(e, entry); });
    list->prepend(entry);
    if (list->size() > kRecentObjectsKept)
        list->resize(kRecentObjectsKept);
}

void ResetWorkSpaces()
{
    WorkSpaces.clear();
    RecentObjects.clear();
}
