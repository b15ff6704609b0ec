#pragma once
// Object type codes: the kind of every object the workbench shows, which is also the
// index of the kind's icon in the shared image list, with the translations between the
// code, its type name ("TABLE", "PROCEDURE") and the server catalog's type letters.
#include <QString>
#include <QStringList>

// Codes that the object list, trees and menus use as image indexes.
inline constexpr int kObjDatabase = 1;
inline constexpr int kObjUser = 2;
inline constexpr int kObjUserAlt = 3;              // further icon of a user
inline constexpr int kObjSchema = 4;
inline constexpr int kObjTable = 45;
inline constexpr int kObjIndex = 46;
inline constexpr int kObjView = 47;
inline constexpr int kObjJavaSource = 48;
inline constexpr int kObjJavaClass = 49;
inline constexpr int kObjJavaResource = 50;
inline constexpr int kObjProcedure = 51;
inline constexpr int kObjFunction = 52;
inline constexpr int kObjPackage = 53;
inline constexpr int kObjPackageBody = 54;
inline constexpr int kObjType = 55;
inline constexpr int kObjTypeBody = 56;
inline constexpr int kObjTrigger = 57;
inline constexpr int kObjSequence = 58;
inline constexpr int kObjCluster = 59;
inline constexpr int kObjSynonym = 60;
inline constexpr int kObjMaterializedView = 61;
inline constexpr int kObjMaterializedViewLog = 62;
inline constexpr int kObjRefreshGroup = 63;
inline constexpr int kObjDatabaseLink = 64;
inline constexpr int kObjLibrary = 65;
inline constexpr int kObjConstraint = 66;
inline constexpr int kObjProfile = 67;
inline constexpr int kObjRole = 68;
inline constexpr int kObjFilegroup = 69;
inline constexpr int kObjRollbackSegment = 70;
inline constexpr int kObjFile = 71;
inline constexpr int kObjDirectory = 72;
inline constexpr int kObjTablePartition = 73;
inline constexpr int kObjIndexPartition = 74;
inline constexpr int kObjJob = 97;
inline constexpr int kObjDatabaseOther = 116;      // every database but the connection's current one
inline constexpr int kObjSchedule = 117;
inline constexpr int kObjDatabaseAlt = 118;        // further icon of a database
inline constexpr int kObjLoginAlt = 119;           // further icon of a login
inline constexpr int kObjLogin = 120;
inline constexpr int kObjSchemaAlt = 125;          // further icons of a schema
inline constexpr int kObjSchemaAlt2 = 126;

// The code whose type name is TypeName after upper-casing (not trimmed); -1 when none.
[[nodiscard]] int ObjectTypeOfName(const QString& TypeName);
// The code of catalog type letters (upper-cased and trimmed); -1 when none.
[[nodiscard]] int ObjectTypeOfXType(const QString& XType);
// The type name of catalog type letters; empty when the letters name no kind.
[[nodiscard]] QString ObjectTypeNameOfXType(const QString& XType);
// Replaces List with the catalog letters of Code; empty for a code without letters.
void XTypesOfObjectType(int Code, QStringList& List);
// The type name of Code; empty for a code the table does not hold.
[[nodiscard]] QString ObjectTypeName(int Code);
