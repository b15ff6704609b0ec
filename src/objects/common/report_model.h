#pragma once
// What writing the definition report of one object came to, for a command that writes
// many: it counts and names the objects that failed instead of taking every exception of
// one object as the end of that object.
#include <QString>

// Reports are workbooks the program writes itself, always .xlsx, whatever extension the
// options name for Excel files (an .xls cannot be written).
inline const QString kReportFileExtension = QStringLiteral(".xlsx");

struct ReportObjectResult {
    enum class Status {
        Written,    // the report is in its file or sheet
        NotFound,   // the object is gone; the user was told
        Failed,     // nothing (or not all) written: `error` says why
    };
    Status status = Status::Written;
    QString object;   // database.schema.name
    QString file;     // the file a file report went to
    QString error;

    [[nodiscard]] static ReportObjectResult written(const QString& object, const QString& file = QString())
    {
        return {Status::Written, object, file, {}};
    }
    [[nodiscard]] static ReportObjectResult notFound(const QString& object) { return {Status::NotFound, object, {}, {}}; }
    [[nodiscard]] static ReportObjectResult failed(const QString& object, const QString& error)
    {
        return {Status::Failed, object, {}, error};
    }
};

// database.schema.name, the way a report run names an object
[[nodiscard]] inline QString reportObjectName(const QString& database, const QString& schema, const QString& name)
{
    return database + u'.' + schema + u'.' + name;
}

// Why an object's report was not written: every free name for its file is taken.
[[nodiscard]] inline QString reportFileNameMessage(const QString& file)
{
    return QStringLiteral("出力ファイル名を決定できません。\r\n") + file;
}
