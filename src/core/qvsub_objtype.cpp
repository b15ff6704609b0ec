/*
 * Translates between object type codes, type names and catalog type letters by scanning two
 * constant tables. One table is keyed by code and serves the lookups that start from a code or a
 * name; the other is keyed by letters and serves those that start from letters. The two are
 * maintained separately, so a new letter pair has to be entered in both to translate in both
 * directions. Unmatched input gives -1, an empty string or an empty list, and there is no mutable
 * shared state.
 */
#include "core/qvsub_objtype.h"

#include <array>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// One row per code. name and byName are separate because the two directions may differ: code 69
// reads as FILEGROUP, while the word that leads back to 69 is TABLESPACE. letters has room for the
// six entries of the constraint row; shorter rows leave the rest empty.
struct TypeRow {
    int code;
    QStringView name;       // what ObjectTypeName returns
    QStringView byName;     // the word that ObjectTypeOfName maps to the code; empty: none
    std::array<QStringView, 6> letters;
};

// Codes without a name translate back from no word: they are further icons of a kind.
constexpr TypeRow kTypes[] = {
    {kObjDatabase, u"DATABASE", u"DATABASE", {}},
    {kObjUser, u"USER", u"USER", {}},
    {kObjUserAlt, u"USER", {}, {}},
    {kObjSchema, u"SCHEMA", u"SCHEMA", {}},
    {kObjTable, u"TABLE", u"TABLE", {u"U", u"S"}},
    {kObjIndex, u"INDEX", u"INDEX", {u"IX"}},
    {kObjView, u"VIEW", u"VIEW", {u"V"}},
    {kObjJavaSource, u"JAVA SOURCE", u"JAVA SOURCE", {}},
    {kObjJavaClass, u"JAVA CLASS", u"JAVA CLASS", {}},
    {kObjJavaResource, u"JAVA RESOURCE", u"JAVA RESOURCE", {}},
    {kObjProcedure, u"PROCEDURE", u"PROCEDURE", {u"P", u"RF", u"X"}},
    {kObjFunction, u"FUNCTION", u"FUNCTION", {u"FN", u"IF", u"TF"}},
    {kObjPackage, u"PACKAGE", u"PACKAGE", {}},
    {kObjPackageBody, u"PACKAGE BODY", u"PACKAGE BODY", {}},
    {kObjType, u"TYPE", u"TYPE", {}},
    {kObjTypeBody, u"TYPE BODY", u"TYPE BODY", {}},
    {kObjTrigger, u"TRIGGER", u"TRIGGER", {u"TR"}},
    {kObjSequence, u"SEQUENCE", u"SEQUENCE", {u"SO"}},
    {kObjCluster, u"CLUSTER", u"CLUSTER", {}},
    {kObjSynonym, u"SYNONYM", u"SYNONYM", {u"SN"}},
    {kObjMaterializedView, u"MATERIALIZED VIEW", u"MATERIALIZED VIEW", {}},
    {kObjMaterializedViewLog, u"MATERIALIZED VIEW LOG", u"MATERIALIZED VIEW LOG", {}},
    {kObjRefreshGroup, u"REFRESH GROUP", u"REFRESH GROUP", {}},
    {kObjDatabaseLink, u"DATABASE LINK", u"DATABASE LINK", {}},
    {kObjLibrary, u"LIBRARY", u"LIBRARY", {}},
    {kObjConstraint, u"CONSTRAINT", u"CONSTRAINT", {u"K", u"PK", u"F", u"C", u"D", u"UQ"}},
    {kObjProfile, u"PROFILE", u"PROFILE", {}},
    {kObjRole, u"ROLE", u"ROLE", {}},
    {kObjFilegroup, u"FILEGROUP", u"TABLESPACE", {}},
    {kObjRollbackSegment, u"ROLLBACK SEGMENT", u"ROLLBACK SEGMENT", {}},
    {kObjFile, u"FILE", {}, {}},
    {kObjDirectory, u"DIRECTORY", u"DIRECTORY", {}},
    {kObjTablePartition, u"TABLE PARTITION", u"TABLE PARTITION", {}},
    {kObjIndexPartition, u"INDEX PARTITION", u"INDEX PARTITION", {}},
    {kObjJob, u"JOB", u"JOB", {}},
    {kObjDatabaseOther, u"DATABASE", {}, {}},
    {kObjSchedule, u"SCHEDULE", u"SCHEDULE", {}},
    {kObjDatabaseAlt, u"DATABASE", {}, {}},
    {kObjLoginAlt, u"LOGIN", {}, {}},
    {kObjLogin, u"LOGIN", u"LOGIN", {}},
    {kObjSchemaAlt, u"SCHEMA", {}, {}},
    {kObjSchemaAlt2, u"SCHEMA", {}, {}},
};

// A row may carry a name with code -1, so a missing code does not mean that the letters are
// unknown: PC gives -1 as a code but PROCEDURE as a name.
struct XTypeRow {
    QStringView letters;
    int code;
    QStringView name;
};

// Catalog letters to kinds. "K" belongs to the constraint code's letter list but names
// no kind of its own here; PC, FS, FT, TA, SQ, IT and R have a name but no code.
constexpr XTypeRow kXTypes[] = {
    {u"U", kObjTable, u"TABLE"},         {u"S", kObjTable, u"TABLE"},
    {u"V", kObjView, u"VIEW"},           {u"IX", kObjIndex, u"INDEX"},
    {u"PK", kObjConstraint, u"CONSTRAINT"}, {u"F", kObjConstraint, u"CONSTRAINT"},
    {u"C", kObjConstraint, u"CONSTRAINT"},  {u"D", kObjConstraint, u"CONSTRAINT"},
    {u"UQ", kObjConstraint, u"CONSTRAINT"},
    {u"P", kObjProcedure, u"PROCEDURE"}, {u"RF", kObjProcedure, u"PROCEDURE"},
    {u"X", kObjProcedure, u"PROCEDURE"}, {u"PC", -1, u"PROCEDURE"},
    {u"FN", kObjFunction, u"FUNCTION"},  {u"IF", kObjFunction, u"FUNCTION"},
    {u"TF", kObjFunction, u"FUNCTION"},  {u"FS", -1, u"FUNCTION"},
    {u"FT", -1, u"FUNCTION"},
    {u"TR", kObjTrigger, u"TRIGGER"},    {u"TA", -1, u"TRIGGER"},
    {u"SO", kObjSequence, u"SEQUENCE"},  {u"SN", kObjSynonym, u"SYNONYM"},
    {u"SQ", -1, u"QUEUE"},               {u"IT", -1, u"INNER TABLE"},
    {u"R", -1, u"RULE"},
};

const XTypeRow* findXType(const QString& xtype)
{
    // Trimming lets blank-padded catalog values match, so "u " is looked up as "U".
    const QString key = xtype.toUpper().trimmed();
    for (const XTypeRow& row : kXTypes) {
        if (row.letters == key)
            return &row;
    }
    return nullptr;
}

// Codes are unique in the table, so the first match is the only one. The -1 of the other lookups
// matches no row and gives null.
const TypeRow* findCode(int code)
{
    for (const TypeRow& row : kTypes) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

} // namespace

int ObjectTypeOfName(const QString& TypeName)
{
    const QString key = QLocale().toUpper(TypeName);
    // Needed because rows without a back-translation have an empty byName: an empty key would
    // match the first of them and return kObjUserAlt.
    if (key.isEmpty())
        return -1;
    for (const TypeRow& row : kTypes) {
        if (row.byName == key)
            return row.code;
    }
    return -1;
}

int ObjectTypeOfXType(const QString& XType)
{
    const XTypeRow* row = findXType(XType);
    return row ? row->code : -1;
}

// Reads the name from the letters' own row instead of going through the code, which is why letters
// without a code still get a name.
QString ObjectTypeNameOfXType(const QString& XType)
{
    const XTypeRow* row = findXType(XType);
    return row ? row->name.toString() : QString();
}

void XTypesOfObjectType(int Code, QStringList& List)
{
    // Cleared before the lookup, so an unknown code leaves an empty list and not the caller's old
    // entries.
    List.clear();
    if (const TypeRow* row = findCode(Code)) {
        for (QStringView letters : row->letters) {
            // Skips the unused places of the fixed-size array: a table yields U and S, not six
            // entries.
            if (!letters.isEmpty())
                List.append(letters.toString());
        }
    }
}

QString ObjectTypeName(int Code)
{
    const TypeRow* row = findCode(Code);
    return row ? row->name.toString() : QString();
}
