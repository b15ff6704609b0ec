// The export work without dialogs: target table, INSERT script, clipboard text.
#include "controls/rdata_export.h"

#include "controls/qvdbgrid.h"
#include "controls/qvstatusline.h"
#include "controls/rdata_export_loop.h"
#include "core/qvsub_codeassist_sql.h"
#include "core/qvsub_parser.h"
#include "core/qvsub_sqlvalue.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvsub_cancel.h"
#include "platform/db/dbquery.h"
#include "platform/text/textcodec.h"

#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

// Characters gathered before they are encoded and written.
constexpr qsizetype kWriteChunk = 64 * 1024;
// Characters of one piece of the clipboard text.
constexpr qsizetype kTextPiece = 1024 * 1024;

class ScriptFile {
public:
    ScriptFile(const QString& path, const TextCodec& codec) : m_file(path), m_codec(codec)
    {
        if (!m_file.open(QIODevice::WriteOnly))
            fail();
        put(codec.bom());
        m_text.reserve(kWriteChunk + 4096);
    }

    QString& text() { return m_text; }

    // Whole lines only: an encoder that keeps state (UTF-7) ends it at each line end.
    void lineDone()
    {
        if (m_text.size() >= kWriteChunk)
            flush();
    }

    void commit()
    {
        flush();
        // QSaveFile's commit does not report a failed write of what it still buffers (a full
        // disk), and would then replace the old file with a cut one.
        if (!m_file.flush() || !m_file.commit())
            fail();
    }

private:
    void flush()
    {
        put(m_codec.encode(m_text));
        m_text.clear();
    }

    void put(const QByteArray& bytes)
    {
        if (!bytes.isEmpty() && m_file.write(bytes) != bytes.size())
            fail();
    }

    [[noreturn]] void fail() { throw TextFileError(m_file.fileName(), m_file.errorString()); }

    QSaveFile m_file;
    const TextCodec& m_codec;
    QString m_text;
};

// The text of a value on the clipboard: the field's text, none for binary and GUIDs.
QStringView clipboardText(FieldType type, QStringView stored, QString& scratch)
{
    if (isBinaryType(type) || type == FieldType::Guid)
        return {};
    if (!isDateTimeType(type))
        return stored;
    scratch = displayText(type, stored.toString());
    return scratch;
}

// Two names of one table: part by part from the end, quotes and brackets aside, letter case
// ignored; a schema or database only one of them names is not held against it.
bool sameTableName(const QString& a, const QString& b)
{
    QStringList x = splitDottedName(a.trimmed());
    QStringList y = splitDottedName(b.trimmed());
    if (x.isEmpty() || y.isEmpty())
        return false;
    for (bool table = true; !x.isEmpty() && !y.isEmpty(); table = false) {
        const QString p = normalizeCodeAssistPart(x.takeLast());
        const QString q = normalizeCodeAssistPart(y.takeLast());
        if (p.compare(q, Qt::CaseInsensitive) != 0 && (table || (!p.isEmpty() && !q.isEmpty())))
            return false;
    }
    return true;
}

TExportPrompts& prompts()
{
    static TExportPrompts p;
    return p;
}

} // namespace

QString ExportInterruptedText(int done, int total)
{
    return u"処理を中断しました。\r\n%1 / %2 件を出力しました。"_s.arg(done).arg(total);
}

TInsertTarget SplitTableName(const QString& schemaDotName)
{
    const qsizetype dot = schemaDotName.indexOf(u'.');
    if (dot < 0)
        return {QString(), schemaDotName};
    return {schemaDotName.left(dot), schemaDotName.mid(dot + 1)};
}

QString InsertTargetOfHost(const TInsertTarget& target)
{
    if (target.isEmpty())
        return {};
    const QString name = BracketName(target.name, true);
    return target.schema.isEmpty() ? name : BracketName(target.schema, true) + u'.' + name;
}

std::optional<QString> InsertTargetOfSQL(const QString& sql)
{
    QStringList lines = splitTextLines(sql);
    StripSQLComments(lines, true);
    const QString text = lines.join(u"\r\n"_s);
    if (text.trimmed().isEmpty())
        return std::nullopt;
    TqvParseList items, tables, orderBy;
    QStringList where, groupBy, having;
    QString viewName;
    try {
        const TqvSQLType kind = ParseSQL(text, items, tables, orderBy, where, groupBy, having,
                                         u"SQL文を解析できません。"_s, viewName);
        if (kind != sqltSelect || tables.Count() != 1)
            return std::nullopt;
    } catch (const ESQLParseError&) {
        return std::nullopt;
    }
    // A blank inside brackets or double quotes belongs to the name ("[my schema].t").
    QString name = tables.ObjectName(0);
    if (const qsizetype blank = FirstBlankOutsideQuotes(name); blank >= 0)
        name.truncate(blank);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QList<TInsertColumn> InsertColumns(Query& q, const QString& table)
{
    const QString source = q.sourceTable();
    const bool own = !source.isEmpty() && sameTableName(source, table);
    QList<TInsertColumn> out;
    for (int i : visibleFields(q)) {
        const Field& f = q.field(i);
        if (IsRowVersionColumn(f.def()))
            continue;
        const QString column = own ? q.sourceColumn(i) : QString();
        out.append({i, column.isEmpty() ? f.displayLabel() : column});
    }
    return out;
}

TExportCount WriteInsertScript(const DataSet& ds, const QString& table, const QList<TInsertColumn>& columns,
                               const QString& path, const TextCodec& codec)
{
    QList<int> cols;
    QStringList names;
    for (const TInsertColumn& c : columns) {
        cols << c.field;
        names << BracketName(c.name, true);
    }
    const QString head = u"INSERT INTO "_s + table + u" ("_s + names.join(u", "_s) + u") VALUES ("_s;
    std::vector<FieldType> types;
    for (int i : cols)
        types.push_back(ds.field(i).dataType());

    ScriptFile file(path, codec);
    const TExportCount count = forEachRecord(ds, [&](int row) {
        QString& out = file.text();
        out += head;
        for (qsizetype k = 0; k < cols.size(); ++k) {
            if (k > 0)
                out += u", "_s;
            AppendSQLValueLiteral(out, types[size_t(k)], ds.cellText(row, cols[k]), ds.cellIsNull(row, cols[k]));
        }
        out += u")\r\ngo\r\n"_s;
        file.lineDone();
    });
    file.commit();
    return count;
}

TClipboardText ResultClipboardText(const DataSet& ds, const std::optional<QStringList>& header, QChar separator)
{
    const QList<int> cols = visibleFields(ds);
    // The text grows in pieces joined once at the end: growing one text of tens of megabytes
    // would copy it again at every step.
    std::vector<QString> pieces;
    QString text;
    text.reserve(kTextPiece + 4096);
    if (header) {
        for (qsizetype k = 0; k < header->size(); ++k) {
            if (k > 0)
                text += separator;
            AppendClipboardValue(text, header->at(k), separator);
        }
        text += u"\r\n"_s;
    }
    std::vector<FieldType> types;
    for (int i : cols)
        types.push_back(ds.field(i).dataType());
    QString scratch;
    TClipboardText out;
    out.count = forEachRecord(ds, [&](int row) {
        for (qsizetype k = 0; k < cols.size(); ++k) {
            if (k > 0)
                text += separator;
            AppendClipboardValue(text, clipboardText(types[size_t(k)], ds.cellText(row, cols[k]), scratch), separator);
        }
        text += u"\r\n"_s;
        if (text.size() >= kTextPiece) {
            pieces.push_back(std::move(text));
            text = QString();
            text.reserve(kTextPiece + 4096);
        }
    });
    qsizetype size = text.size();
    for (const QString& p : pieces)
        size += p.size();
    out.text.reserve(size);
    for (QString& p : pieces) {
        out.text += p;
        p = QString();
    }
    out.text += text;
    return out;
}

void SetExportPrompts(TExportPrompts p)
{
    prompts() = std::move(p);
}

const TExportPrompts& ExportPrompts()
{
    return prompts();
}
