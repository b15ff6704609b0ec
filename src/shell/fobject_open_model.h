#pragma once
// What opening an object hands to the window of its kind: the argument list of each kind's
// window in its own order, the table an index belongs to, and the table of openers the
// window libraries register at program start.
#include "core/qvsub_options.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <initializer_list>
#include <optional>

class QWidget;
class TfrmObject;

// The arguments the window of ObjectType takes after its owner, in its order:
//   1, 116, 118 database:   DataBase, Schema, ObjectName, OpenMode
//   2, 3 user:              DataBase, ObjectName, OpenMode
//   4, 125, 126 schema:     DataBase, Schema, ObjectName, OpenMode
//   45 table, 47 view:      DataBase, Schema, ObjectName, OpenMode, DefTopRecord
//   46 index:               DataBase, Schema, ObjectName, OpenMode, TableName
//   51, 52 source:          DataBase, Schema, ObjectName, ObjectType, OpenMode
//   57 trigger:             DataBase, Schema, ObjectName, OpenMode, TableName
//   58 sequence, 68 role:   DataBase, Schema, ObjectName, OpenMode
//   60 synonym:             DataBase, Schema, ObjectName, OpenMode, "", "", "", "" (its target)
//   66 constraint:          DataBase, Schema, ObjectName, TableName
//   69 filegroup:           DataBase, ObjectName, 69 (the tab image), OpenMode
//   97 job:                 ObjectName (the job id)
//   117 job schedule:       Schema (the schedule id), ObjectName
//   119, 120 login:         ObjectName, OpenMode
// OpenMode travels as an int. nullopt for a code no window opens (71, a file, for one).
[[nodiscard]] std::optional<QVariantList> ObjectOpenArguments(int ObjectType, const QString& DataBase,
                                                              const QString& Schema, const QString& ObjectName,
                                                              TOpenMode OpenMode, int DefTopRecord,
                                                              const QString& TableName);

// A new synonym's window (type 60) in DataBase and Schema, its target filled in: the target's
// database, schema, name and type name ("TABLE").
[[nodiscard]] QVariantList NewSynonymArguments(const QString& DataBase, const QString& Schema,
                                               const QString& BaseDatabase, const QString& BaseSchema,
                                               const QString& BaseName, const QString& BaseType);
// The first line of the message when that window could not be built: "s1.V1 のシノニムを開けませんでした。"
[[nodiscard]] QString SynonymFailureText(const QString& BaseSchema, const QString& BaseName);

// The table of an index being opened: ParentObject when the list has no selection or it is
// given, else a sub-item of the selected list item: 3 when the list shows one kind under a
// database or one database under a kind (tree level 2 in either order, or level 1 with kinds
// first), 5 otherwise. treeLevel is -1 without a selected tree node.
[[nodiscard]] QString IndexTableName(const QString& ParentObject, bool listHasSelection,
                                     const QStringList& selectedSubItems, int treeLevel, int treeSort);

// The kind of object a code stands for, as the messages name it ("テーブル", "ビュー");
// "オブジェクト" for a code without a window.
[[nodiscard]] QString ObjectKindCaption(int ObjectType);
// An object as the messages name it: its kind, then schema.name for objects of a schema and
// the name alone for the others ("テーブル sales.customers", "ログイン app").
[[nodiscard]] QString ObjectNameText(int ObjectType, const QString& Schema, const QString& ObjectName);
// The first line of the message of an object window that could not be opened:
// "テーブル sales.customers を開けませんでした。", "新しいテーブルを開けませんでした。" for a new
// one. Objects of a schema are named schema.name, the others by their name.
[[nodiscard]] QString OpenFailureText(int ObjectType, const QString& Schema, const QString& ObjectName);

// A window library's constructor for its codes: gets the owner and ObjectOpenArguments, and
// returns the window built (or nullptr). A failure while building destroys what was built and
// is thrown on; the dispatcher tells it, naming the object. SilentAbort ends it silently
// (the window already open came to the front, or the window told the user why).
using ObjectOpener = std::function<QWidget*(TfrmObject& owner, const QVariantList& arguments)>;
void RegisterObjectOpener(std::initializer_list<int> codes, ObjectOpener opener);
[[nodiscard]] const ObjectOpener* ObjectOpenerFor(int ObjectType);
// The codes that have an opener, in ascending order.
[[nodiscard]] QList<int> RegisteredObjectTypes();
// Forgets every opener (tests).
void ClearObjectOpeners();
