// A generation run from the window through the SQLite ODBC driver: the catalog reads of the
// logon and of the table come from a fixture (SQLite has no such catalog), the INSERTs go to
// a real table in a database attached as "dbo", so the rows are counted where they landed.
#include "controls/qvcomctrls.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_options.h"
#include "core/qvsub_text.h"
#include "datatools/fdatagen.h"
#include "datatools/fdatagen_catalog_test.h"
#include "datatools/fdatagen_load.h"
#include "platform/db/dbquery.h"
#include "platform/db/sqliteodbc.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "support/msgboxrecorder.h"
#include "support/qvtest.h"
#include "support/sqlitecatalog.h"

#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace fdatagen_sqlite_test {

using namespace Qt::StringLiterals;

namespace {

// The logon's reads of a version-15 server, the ten-column table's catalog by the texts the
// window sends, and the "use" line of its database.
QJsonObject catalog()
{
    QJsonObject out = dataGenReadJson(testDataDir() + u"/shell/fixtures/fobject-tds.json"_s);
    QJsonArray statements = out.value(u"statements"_s).toArray();
    for (const QJsonValue& e : dataGenCatalogBySql(u"fdatagen-ten.json"_s, u"items"_s))
        statements << e;
    statements << QJsonObject{{u"sql"_s, Use(u"Sales"_s)}};
    out.insert(u"statements"_s, statements);
    return out;
}

void run(Connection& db, const QString& sql)
{
    Query q(&db);
    q.setParamCreation(false);
    q.setSQL(sql);
    q.execSQL();
}

class DataGenOnSqlite : public WindowTest {
protected:
    void SetUp() override
    {
        if (!SqliteOdbc::driverInstalled())
            GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        WindowTest::SetUp();
    }
    void TearDown() override
    {
        TfrmDataGenerate::SetModalRunner({});
        WindowTest::TearDown();
    }

    SqliteOdbc sqlite;
};

} // namespace

TEST_F(DataGenOnSqlite, TheRowsLandInTheTableAndEachCommitTellsItsElapsedTime)
{
    TfrmObject* owner = TfrmObject::Create(*main, QString(), u"sa"_s, u"pw"_s, u"srv"_s,
                                           std::make_unique<SqliteCatalogConnection>(catalog(), *sqlite.connect()));
    ASSERT_NE(owner, nullptr);
    Connection& db = owner->dmSQLServer()->Connection();
    run(db, u"attach database '%1' as dbo"_s.arg(QDir(home.path()).filePath(u"dbo.db"_s)));
    run(db, u"create table dbo.items (id int, code char(5), name nvarchar(80), note text, price decimal(10,2), "
            u"qty smallint, born date, at time, created datetime2, doc text)"_s);
    const QStringList log = dataGenRunItems(*owner, 120, [](TfrmDataGenerate& w) {
        // SQLite knows no DEFAULT among the values: the two columns left unset take a NULL
        for (const int row : {6, 7}) {
            w.lstColumn->selectOnly(row);
            w.cmbSetType->setCurrentIndex(w.cmbSetType->findText(u"固定値"_s));
            w.cmbSetTypeSelect();
            w.txtVariable->setText(u"NULL"_s);
        }
        ASSERT_FALSE(w.GetInsertSQL().contains(u"default"_s)) << w.GetInsertSQL().toStdString();
    });

    Query count(&db);
    count.setParamCreation(false);
    count.setSQL(u"select count(*), count(distinct code) from dbo.items"_s);
    count.open();
    EXPECT_EQ(count.cellText(0, 0).toString(), u"120"_s) << log.join(u'\n').toStdString();
    EXPECT_GT(count.cellText(0, 1).toInt(), 1) << "every row its own values";
    count.close();

    const QRegularExpression committed(u"^(\\d+) 件のデータを確定 \\(実行時間：\\d{2}:[0-5]\\d:[0-5]\\d\\.\\d{3}\\)$"_s);
    QStringList counts;
    for (const QString& line : log)
        if (const QRegularExpressionMatch m = committed.match(line); m.hasMatch())
            counts << m.captured(1);
    EXPECT_EQ(counts, (QStringList{u"50"_s, u"100"_s, u"120"_s})) << log.join(u'\n').toStdString();
    EXPECT_EQ(log.last(), u"データ作成処理が終了しました。"_s);
    owner->close();
}

} // namespace fdatagen_sqlite_test
