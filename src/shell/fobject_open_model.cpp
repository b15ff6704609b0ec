#include "shell/fobject_open_model.h"

#include <QHash>

namespace {

QHash<int, ObjectOpener>& openers()
{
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
    case 51: case 52:
        return QVariantList{DataBase, Schema, ObjectName, ObjectType, mode};
    case 57:
        return QVariantList{DataBase, Schema, ObjectName, mode, TableName};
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
    default:
        return std::nullopt;
    }
}

QString IndexTableName(const QString& ParentObject, bool listHasSelection, const QStringList& selectedSubItems,
                       int treeLevel, int treeSort)
{
    if (!listHasSelection || !ParentObject.isEmpty())
        return ParentObject;
    const bool oneKindListed = (treeLevel == 2 && treeSort == 0) || ((treeLevel == 1 || treeLevel == 2) && treeSort == 1);
    return selectedSubItems.value(oneKindListed ? 3 : 5);
}

void RegisterObjectOpener(std::initializer_list<int> codes, ObjectOpener opener)
{
    for (const int code : codes)
        openers().insert(code, opener);
}

const ObjectOpener* ObjectOpenerFor(int ObjectType)
{
    const auto it = openers().constFind(ObjectType);
    return it == openers().constEnd() ? nullptr : &*it;
}

void ClearObjectOpeners()
{
    openers().clear();
}
