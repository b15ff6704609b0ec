#pragma once
// The generator's catalog fixtures answered by the texts the window sends, for sessions that
// match statements by text (the TDS test server, SQLite with a scripted catalog), and a normal
// run from the window on such a session.
#include "controls/qvstdctl.h"
#include "core/qvsub_options.h"
#include "datatools/fdatagen.h"
#include "datatools/fdatagen_load.h"
#include "shell/shell_sql.h"
#include "support/msgboxrecorder.h"

#include <gtest/gtest.h>

#include <functional>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

inline QJsonObject dataGenReadJson(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The catalog answers of the fixture `fixture` (by query id) with the texts a version-15
// server is sent for dbo.`table` of Sales; the run's own statements each test answers itself.
inline QJsonArray dataGenCatalogBySql(const QString& fixture, const QString& table)
{
    const ServerKind server{15, false, 15};
    const DataGenNames names{QStringLiteral("Sales"), QStringLiteral("dbo"), table, QStringLiteral("Sales"), QString(),
                             QString()};
    const QMap<QString, QString> texts{{QStringLiteral("datagen.qryTable"), dataGenTableQuery(server, names).sql},
                                       {QStringLiteral("datagen.qryColumn"), dataGenColumnQuery(server, names).sql},
                                       {QStringLiteral("datagen.qryConst1"), dataGenConstQuery(server, names).sql},
                                       {QStringLiteral("datagen.qryIdxCol"), dataGenIdxColQuery(server, names).sql},
                                       {QStringLiteral("datagen.qryIndex"), dataGenIndexQuery(server, names).sql}};
    QJsonArray out;
    const QJsonObject doc = dataGenReadJson(QStringLiteral(QV_TEST_DATA_DIR "/fixtures/") + fixture);
    for (const QJsonValue& v : doc.value(QStringLiteral("statements")).toArray()) {
        QJsonObject e = v.toObject();
        const QString sql = texts.value(e.take(QStringLiteral("id")).toString());
        if (sql.isEmpty())
            continue;
        e.insert(QStringLiteral("sql"), sql);
        out << e;
    }
    return out;
}

// Opens the generator on dbo.items of Sales, sets `count` rows in commits of 50, lets `prepare`
// adjust the window and runs ExecNormal; returns the log. No box may be shown.
inline QStringList dataGenRunItems(TfrmObject& owner, int count,
                                   const std::function<void(TfrmDataGenerate&)>& prepare)
{
    Option.DataGenCommit = 50;
    QStringList log;
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        MsgBoxRecorder boxes;
        w.FormActivate();
        w.txtCount->setText(QString::number(count));
        prepare(w);
        w.ExecNormal();
        log = w.LogLines();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
    });
    TfrmDataGenerate::ShowWindow(owner, QStringLiteral("Sales"), QStringLiteral("dbo"), QStringLiteral("items"));
    return log;
}
