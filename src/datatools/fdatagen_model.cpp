/*
 * Turns rows of the column query into the generator's column entries and picks the starting set
 * type of each column. A row becomes a TColParams through ColumnFromCatalogRow and the list's type
 * text through DataGenTypeText; SetDefaultSetTypes then walks the finished entries once, with the
 * key lists, and fills in the set type and the few settings it needs. The type tests compare
 * upper-cased names exactly, so DataType has to be upper-cased before any of them is asked. The
 * only state kept between calls is the constant lists of captions and types.
 */
#include "datatools/fdatagen_model.h"

#include "core/qvsub_text.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The match is exact and case-sensitive: "varchar" would not be found, so callers pass the
// upper-cased name.
bool isOneOf(const QString& type, std::initializer_list<const char16_t*> names)
{
    for (const char16_t* name : names)
        if (type == QStringView(name))
            return true;
    return false;
}

// A cell that is missing, empty or not a number reads as 0, since value() gives an empty string
// past the end of a short row.
int intOf(const DataGenColumnRow& row, int col)
{
    return row.value(col).trimmed().toInt();
}

} // namespace

const QStringList& SetTypeCaptions()
{
    // The position is the enum value: stVar is 7 and finds 固定値. A caption put in the wrong place
    // would shift the ones after it.
    static const QStringList captions{u"未指定"_s,       u"連番"_s,           u"連番(日付)"_s,     u"乱数値(数値)"_s,
                                      u"乱数値(文字)"_s, u"乱数値(日時)"_s,   u"選択値"_s,         u"固定値"_s,
                                      u"テンプレート"_s, u"リンクテーブル値"_s, u"親テーブル値"_s, u"IDENTITY"_s,
                                      u"指定不可"_s};
    return captions;
}

QString SetTypeCaption(TSetType type)
{
    return SetTypeCaptions().value(type);
}

const QStringList& UnsettableTypes()
{
    static const QStringList types{u"BINARY"_s,           u"VARBINARY"_s, u"IMAGE"_s, u"CURSOR"_s,
                                   u"TIMESTAMP"_s,        u"HIERARCHYID"_s, u"UNIQUEIDENTIFIER"_s,
                                   u"SQL_VARIANT"_s,      u"XML"_s,       u"TABLE"_s, u"GEOGRAPHY"_s,
                                   u"GEOMETRY"_s};
    return types;
}

bool IsUnsettableType(const QString& dataType)
{
    return UnsettableTypes().contains(dataType);
}

bool IsDataGenNumericType(const QString& dataType)
{
    return isOneOf(dataType, {u"BIT", u"INT", u"SMALLINT", u"TINYINT", u"BIGINT", u"DECIMAL", u"NUMERIC", u"FLOAT",
                              u"REAL", u"MONEY", u"SMALLMONEY"});
}

bool IsDataGenDateType(const QString& dataType)
{
    return isOneOf(dataType, {u"DATETIME", u"DATE", u"DATETIME2", u"SMALLDATETIME", u"DATETIMEOFFSET"});
}

TColParams ColumnFromCatalogRow(const DataGenColumnRow& row, int identitySeed, int identityInc)
{
    TColParams c;
    c.ColumnName = row.value(0);
    c.DataType = row.value(1).toUpper();
    // A negative maximum length marks a (max) type: VARCHAR with -1 gets Length 8000 here and
    // IsClob below, while VARBINARY gets the 8000 but not IsClob.
    const int maxLength = intOf(row, 5);
    const QString& t = c.DataType;
    if (isOneOf(t, {u"VARCHAR", u"NVARCHAR", u"VARBINARY"}))
        c.Length = maxLength < 0 ? 8000 : maxLength;
    else if (isOneOf(t, {u"TIME", u"DATETIME2", u"DATETIMEOFFSET"}))
        c.Length = intOf(row, 10);
    else if (isOneOf(t, {u"NUMERIC", u"DECIMAL"})) {
        // DECIMAL(10,2) gives Length 10 and Scale 2; the other types leave Scale at 0.
        c.Length = intOf(row, 3);
        c.Scale = intOf(row, 4);
    } else
        c.Length = maxLength;
    c.IsClob = isOneOf(t, {u"TEXT", u"NTEXT"}) || (isOneOf(t, {u"VARCHAR", u"NVARCHAR"}) && maxLength < 0);
    // Anything but exactly "Y" counts as NOT NULL, a missing cell included.
    c.NotNull = row.value(6) != u"Y"_s;
    c.Default = row.value(7);
    c.IsIdentity = row.value(9).trimmed() == u"1"_s;
    if (c.IsIdentity) {
        c.ID_Seed = identitySeed;
        c.ID_Inc = identityInc;
    }
    return c;
}

QString DataGenTypeText(const DataGenColumnRow& row, int serverVersion)
{
    const QString name = row.value(1);
    // Only the comparison is upper-cased; the result keeps the catalog's spelling, so decimal with
    // precision 10 and scale 2 reads "decimal(10,2)".
    const QString t = name.toUpper();
    QString size;
    if (isOneOf(t, {u"CHAR", u"NCHAR", u"BINARY"}))
        size = row.value(5);
    else if (isOneOf(t, {u"VARCHAR", u"NVARCHAR", u"VARBINARY"}))
        size = serverVersion > 8 && row.value(5).trimmed() == u"-1"_s ? u"max"_s : row.value(5);
    else if (isOneOf(t, {u"NUMERIC", u"DECIMAL"}))
        size = row.value(3) + u',' + row.value(4);
    else if (isOneOf(t, {u"FLOAT", u"REAL"}))
        size = row.value(3);
    else if (isOneOf(t, {u"TIME", u"DATETIME2", u"DATETIMEOFFSET"}))
        size = row.value(10);
    else
        return name;
    return name + u'(' + size + u')';
}

bool DataGenContainsName(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

namespace {

// The position is needed, not just the match: the parent column sits at the same index in
// FForeign2.
qsizetype indexOfName(const QStringList& names, const QString& name)
{
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void setKeyDefault(TColParams& c, const QDateTime& now)
{
    if (IsDataGenDateType(c.DataType)) {
        c.SetType = stSeqDate;
        c.DateType = 1;
        c.DateFrom = c.DataType == u"DATE"_s ? QDateTime(now.date(), QTime(0, 0)) : now;
    } else if (c.DataType == u"TIME"_s) {
        c.SetType = stRandDate;
    } else {
        c.SetType = stSeqNum;
        c.NumFrom = 1;
        c.Marume = 1;
        // a string key is zero-filled to its length, so its values sort as they were made
        c.StrFull = !IsDataGenNumericType(c.DataType);
    }
}

void setNonKeyDefault(TColParams& c)
{
    // A nullable column of a type that is not character data is left as it came, which is stNone
    // for a fresh entry.
    if (c.NotNull) {
        if (IsDataGenNumericType(c.DataType))
            c.SetType = stRandNum;
        else if (IsDataGenDateType(c.DataType) || c.DataType == u"TIME"_s)
            c.SetType = stRandDate;
        else
            c.SetType = stRandStr;
    } else if (isOneOf(c.DataType, {u"CHAR", u"NCHAR", u"VARCHAR", u"NVARCHAR", u"TEXT", u"NTEXT"})) {
        c.SetType = stRandStr;
    }
}

} // namespace

void SetDefaultSetTypes(QList<TColParams>& columns, const DataGenKeys& keys, bool parentMode,
                        const QStringList& parentColumns, const QDateTime& now)
{
    // The order of the tests is the rule: unsettable type, parent link, same name in the parent,
    // default expression, identity, then key or not. An identity primary key therefore becomes
    // stIdentity and never reaches setKeyDefault.
    for (TColParams& c : columns) {
        // No statement names such a column (the server fills a rowversion itself) and the
        // editor offers it 指定不可 alone, so any other default would only mislead in the list.
        if (IsUnsettableType(c.DataType)) {
            c.SetType = stInvalid;
            continue;
        }
        const qsizetype foreign = parentMode ? indexOfName(keys.FForeign1, c.ColumnName) : -1;
        if (foreign >= 0) {
            c.SetType = stMaster;
            c.LinkColumn = keys.FForeign2.value(foreign);
        } else if (parentMode && DataGenContainsName(parentColumns, c.ColumnName)) {
            c.SetType = stMaster;
            c.LinkColumn = c.ColumnName;
        } else if (!TrimBlank(c.Default).isEmpty()) {
            c.SetType = stVar;
            // the column then receives its own default expression, line by line as written
            QString text = c.Default;
            // "(getdate())\r\n" becomes "(getdate())\n" and splits into the expression and an
            // empty string; that one empty tail is dropped, blank lines inside the text stay.
            text.replace(u"\r\n"_s, u"\n"_s);
            c.Variable = text.split(u'\n');
            if (c.Variable.size() > 1 && c.Variable.constLast().isEmpty())
                c.Variable.removeLast();
        } else if (c.IsIdentity) {
            c.SetType = stIdentity;
        } else if (!keys.FPrimary.contains(c.ColumnName) && !keys.FUnique.contains(c.ColumnName)) {
            setNonKeyDefault(c);
        } else {
            setKeyDefault(c, now);
        }
    }
}

QStringList DataGenTemplateItems(const QString& folder)
{
    QStringList items{QString()};
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Unsorted);
    // Only the last extension is cut off: "a.b.txt" is offered as "a.b".
    for (const QFileInfo& f : files)
        if (f.suffix().compare(u"txt"_s, Qt::CaseInsensitive) == 0)
            items << f.completeBaseName();
    return items;
}
