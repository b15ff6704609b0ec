#pragma once
// Test helpers: the form template made by make_template.py and the independent read-back
// of a saved workbook through readback.py (openpyxl plus a hash of every zip entry).
#include "support/qvtest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Debian's python, which has openpyxl; the first python3 on PATH may not.
inline const QString kPython = QStringLiteral("/usr/bin/python3");

inline QByteArray runPython(const QString& script, const QStringList& args)
{
    QProcess p;
    p.start(kPython, QStringList{QStringLiteral(QV_TEST_DATA_DIR "/") + script} + args);
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

inline QJsonObject readBack(const QString& xlsx)
{
    return QJsonDocument::fromJson(runPython(QStringLiteral("readback.py"), {xlsx})).object();
}

inline QJsonObject sheetOf(const QJsonObject& book, const QString& sheet)
{
    return book[QStringLiteral("data")].toObject()[sheet].toObject();
}

inline QJsonObject cellOf(const QJsonObject& book, const QString& sheet, const QString& cell)
{
    return sheetOf(book, sheet)[QStringLiteral("cells")].toObject()[cell].toObject();
}

class WorkbookTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString makeTemplate()
    {
        const QString file = path(QStringLiteral("form.xlsx"));
        if (!QFile::exists(file))
            runPython(QStringLiteral("make_template.py"), {file});
        return file;
    }

    QTemporaryDir m_dir;
};
