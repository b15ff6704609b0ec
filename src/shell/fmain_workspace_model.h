#pragma once
// The rules of the remembered objects that need no widget: the titles of entries, the recent
// objects of one connection and the changes the workspace pane makes to its entries.
#include "core/qvsub_workspace.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

inline constexpr int kIndexObjectType = 46;
// The recent-object menu's items.
inline constexpr int kRecentObjectsShown = 10;

// The recent list names an index by its table only when the table is known; the workspace
// always does, so its entries of one index on different tables stay apart by title.
enum class TitleKind { Recent, WorkSpace };
[[nodiscard]] QString RememberedTitle(int ObjectType, const QString& DataBase, const QString& Schema,
                                      const QString& ObjectName, const QString& ParentObject, TitleKind kind);

// The recent entry of an object opened through the connection of that label.
[[nodiscard]] TqvRecentObject RecentEntry(const QString& label, int ObjectType, const QString& DataBase,
                                          const QString& Schema, const QString& ObjectName,
                                          const QString& ParentObject);
// The recent objects of the connection of that label, newest first (empty without a group).
[[nodiscard]] QList<TqvRecentObject> RecentGroup(const QString& label);
// What the menu lists for that label: the newest kRecentObjectsShown entries.
[[nodiscard]] QList<TqvRecentObject> RecentMenuEntries(const QString& label);
// The first entry of that label's group with exactly that title.
[[nodiscard]] std::optional<TqvRecentObject> RecentEntryByTitle(const QString& label, const QString& title);

// Entries name the same object on the same connection (the title does not count).
[[nodiscard]] bool SameWorkSpaceEntry(const TqvWorkSpace& a, const TqvWorkSpace& b);
// Appends each object (type, names and parent) not yet listed for label, with label and its
// title; only an index keeps a parent. Answers how many were appended.
int AddToWorkSpace(QList<TqvWorkSpace>& list, const QList<TqvWorkSpace>& objects, const QString& label);
// Gives the first entry of item's object the title; false when it has that title already or
// no entry matches, so nothing needs saving.
bool RenameWorkSpaceEntry(QList<TqvWorkSpace>& list, const TqvWorkSpace& item, const QString& title);
// Removes the first entry of item; false when none matches.
bool RemoveWorkSpaceEntry(QList<TqvWorkSpace>& list, const TqvWorkSpace& item);
// The entries of the open connections' labels, sorted by title (equal titles keep their
// stored order).
[[nodiscard]] QList<TqvWorkSpace> ShownWorkSpaceEntries(const QList<TqvWorkSpace>& list, const QStringList& labels);
