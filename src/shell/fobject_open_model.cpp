/*
 * Maps object type codes to what opening a window needs: a positional argument list, an index's
 * table, message texts and a registered opener. A caller builds the list with ObjectOpenArguments,
 * finds the function with ObjectOpenerFor and calls it with the list; if either is missing,
 * nothing opens. The list carries no names, so its order must match what the opener registered for
 * that code reads. The openers share one table; the other functions work from their arguments
 * alone.
 */
#include "shell/fobject_open_model.h"

#include "shell/objactions_model.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QHash<int, ObjectOpener>& openers()
{
    // Built on first use, so a registration during static initialisation finds the table ready
    // whatever the order of the source files.
    static QHash<int, ObjectOpener> table;
    return table;
}

} // namespace

std::optional<QVariantList> ObjectOpenArguments(int ObjectType, const QString& DataBase, const QString& Schema,
                                                const QString& ObjectName, TOpenMode OpenMode, int DefTopRecord,
                                                const QString& TableName)
{
    const int mode = int(OpenMode);
    const QString none;
    switch (ObjectType) {
    case 1: case 116: case 118:
    case 4: case 125: case 126:
    case 58:
    case 68:
        return QVariantList{DataBase, Schema, ObjectName, mode};
    case 2: case 3:
        return QVariantList{DataBase, ObjectName, mode};
    case 45: case 47:
        return QVariantList{DataBase, Schema, ObjectName, mode, DefTopRecord};
    case 46:
        return QVariantList{DataBase, Schema, ObjectName, mode, TableName};
    // The code travels along because 51 and 52 share this layout, and an opener registered for
    // both could not otherwise tell them apart.
    case 51: case 52:
        return QVariantList{DataBase, Schema, ObjectName, ObjectType, mode};
    case 57:
        return QVariantList{DataBase, Schema, ObjectName, mode, TableName};
    // Four empty target fields keep the same eight positions that NewSynonymArguments fills.
    case 60:
        return QVariantList{DataBase, Schema, ObjectName, mode, none, none, none, none};
    case 66:
        return QVariantList{DataBase, Schema, ObjectName, TableName};
    case 69:
        return QVariantList{DataBase, ObjectName, 69, mode};
    case 97:
        return QVariantList{ObjectName};
    case 117:
        return QVariantList{Schema, ObjectName};
    case 119: case 120:
        return QVariantList{ObjectName, mode};
    default:
        return std::nullopt;
    }
}

QVariantList NewSynonymArguments(const QString& DataBase, const QString& Schema, const QString& BaseDatabase,
                                 const QString& BaseSchema, const QString& BaseName, const QString& BaseType)
{
    return QVariantList{DataBase, Schema, QString(), int(omDefine), BaseDatabase, BaseSchema, BaseName, BaseType};
}

QString SynonymFailureText(const QString& BaseSchema, const QString& BaseName)
{
    // Both names are replaced in one pass, so a "%2" inside a schema name stays as it is.
    return u"%1.%2 のシノニムを開けませんでした。"_s.arg(BaseSchema, BaseName);
}

QString IndexTableName(const QString& ParentObject, bool listHasSelection, const QStringList& selectedSubItems,
                       int treeLevel, int treeSort)
{
    if (!listHasSelection || !ParentObject.isEmpty())
        return ParentObject;
    // value() gives an empty string when the item has too few sub-items.
    return selectedSubItems.value(IsKindList(treeLevel, treeSort) ? 3 : 5);
}

QString ObjectKindCaption(int ObjectType)
{
    switch (ObjectType) {
    case 1: case 116: case 118: return u"データベース"_s;
    case 2: case 3: return u"ユーザー"_s;
    case 4: case 125: case 126: return u"スキーマ"_s;
    case 45: return u"テーブル"_s;
    case 46: return u"インデックス"_s;
    case 47: return u"ビュー"_s;
    case 51: return u"プロシージャ"_s;
    case 52: return u"ファンクション"_s;
    case 57: return u"トリガー"_s;
    case 58: return u"シーケンス"_s;
    case 60: return u"シノニム"_s;
    case 66: return u"制約"_s;
    case 68: return u"ロール"_s;
    case 69: return u"ファイルグループ"_s;
    case 97: return u"ジョブ"_s;
    case 117: return u"ジョブスケジュール"_s;
    case 119: case 120: return u"ログイン"_s;
    default: return u"オブジェクト"_s;
    }
}

QString ObjectNameText(int ObjectType, const QString& Schema, const QString& ObjectName)
{
    // 117 is left out on purpose: its Schema holds a schedule id, which does not belong in a
    // message.
    static const QList<int> schemaScoped{45, 46, 47, 51, 52, 57, 58, 60, 66};
    const QString name =
        schemaScoped.contains(ObjectType) && !Schema.isEmpty() ? Schema + u'.' + ObjectName : ObjectName;
    return ObjectKindCaption(ObjectType) + u' ' + name;
}

QString OpenFailureText(int ObjectType, const QString& Schema, const QString& ObjectName)
{
    if (ObjectName.isEmpty())
        return u"新しい%1を開けませんでした。"_s.arg(ObjectKindCaption(ObjectType));
    return u"%1 を開けませんでした。"_s.arg(ObjectNameText(ObjectType, Schema, ObjectName));
}

void RegisterObjectOpener(std::initializer_list<int> codes, ObjectOpener opener)
{
    // A code registered twice keeps the later opener.
    for (const int code : codes)
        openers().insert(code, opener);
}

// The pointer leads into the shared table, so use it at once; registering or clearing openers can
// invalidate it.
const ObjectOpener* ObjectOpenerFor(int ObjectType)
{
    const auto it = openers().constFind(ObjectType);
    return it == openers().constEnd() ? nullptr : &*it;
}

void ClearObjectOpeners()
{
    openers().clear();
}

QList<int> RegisteredObjectTypes()
{
    QList<int> codes = openers().keys();
    std::sort(codes.begin(), codes.end());
    return codes;
}
