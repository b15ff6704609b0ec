#pragma once
// Doubles for the data grid tests: a dataset filled in memory, and a grid that counts what
// the link, the selection and the item models ask of it.
#include "controls/qvdbgrid_columns.h"
#include "controls/qvdbgrid_link.h"
#include "platform/db/dbdataset.h"
#include "platform/db/dbquery.h"
#include "platform/db/sqliteodbc.h"

#include <QApplication>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

class MemoryDataSet : public DataSet {
public:
    // One row per entry; a cell holding std::nullopt is NULL.
    using Row = std::vector<std::optional<QString>>;

    void open(std::vector<FieldDef> defs, const std::vector<Row>& rows = {})
    {
        openWith(std::move(defs));
        append(rows);
        resetPosition();
    }
    void append(const std::vector<Row>& rows)
    {
        const int from = store().rowCount();
        for (const Row& r : rows) {
            for (const auto& cell : r) {
                if (cell)
                    store().appendCell(QStringView(*cell));
                else
                    store().appendNull();
            }
            store().endRow();
        }
        addStoredRows(from);
    }
    void close() { closeData(); }
};

inline FieldDef fieldDef(const QString& name, FieldType type, int size = 0)
{
    FieldDef d;
    d.name = name;
    d.type = type;
    d.size = size;
    return d;
}

struct FakeGrid : IDBGrid {
    TGridDataLink* link = nullptr;
    TDBGridItems* items = nullptr;   // laid out by RefreshLayout when set
    bool readOnly = false;
    bool titles = true;
    int defaultColWidth = 80;
    int layouts = 0;
    int invalidated = 0;
    int currentRepaints = 0;
    int storeEditTexts = 0;
    QStringList itemsInvalidated;    // "index" per item change
    std::vector<std::pair<int, int>> widths;
    std::function<void()> onStoreEditText;

    TGridDataLink* dataLink() const override { return link; }
    void RefreshLayout() override
    {
        ++layouts;
        if (items && link)
            items->BuildFieldMap(*link);
        else if (link)
            link->MapDefaultFields();
    }
    void StoreEditText() override
    {
        ++storeEditTexts;
        if (onStoreEditText)
            onStoreEditText();
    }
    void InvalidateCurrentRecord() override { ++currentRepaints; }
    void InvalidateGrid() override { ++invalidated; }
    void InvalidateItem(int index) override { itemsInvalidated << QString::number(index); }
    void SetItemWidth(int index, int width) override { widths.emplace_back(index, width); }
    bool ReadOnly() const override { return readOnly; }
    bool ShowTitles() const override { return titles; }
    int DefaultColWidth() const override { return defaultColWidth; }
};

// A throw-away SQLite database behind the real ODBC layer.
class SqliteGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!SqliteOdbc::driverInstalled())
            GTEST_SKIP() << "SQLite ODBC driver (libsqliteodbc) not installed";
        db = sqlite.connect();
    }

    void exec(const QString& sql)
    {
        Query q(db.get());
        q.setParamCreation(false);
        q.setSQL(sql);
        q.execSQL();
    }

    // The first column of every row of a query, as text.
    QStringList column(const QString& sql)
    {
        Query q(db.get());
        q.setSQL(sql);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.field(0).asString();
        return out;
    }

    SqliteOdbc sqlite;
    std::unique_ptr<Connection> db;
};

// A grid over an editable query on table t (id, a, b, c, d) holding `records` rows
// (i, 'a<i>', 'b<i>', 'c<i>', 'd<i>'), and the selection flag the grid shares kept clear.
template <class Grid>
class SqliteGridTable : public SqliteGridTest {
protected:
    SqliteGridTable(bool& allSelected, int records) : m_allSelected(allSelected), m_records(records) {}

    void SetUp() override
    {
        m_allSelected = false;
        SqliteGridTest::SetUp();
        if (IsSkipped())
            return;
        exec(QStringLiteral("create table t (id integer primary key, a nvarchar(20), b nvarchar(20), "
                            "c nvarchar(20), d nvarchar(20))"));
        for (int i = 1; i <= m_records; ++i)
            exec(QStringLiteral("insert into t values (%1, 'a%1', 'b%1', 'c%1', 'd%1')").arg(i));
    }
    void TearDown() override
    {
        grid.setDataSet(nullptr);
        m_allSelected = false;
        SqliteGridTest::TearDown();
    }

    void reopen(const QString& sql = QStringLiteral("select id, a, b, c, d from t order by id"))
    {
        grid.setDataSet(nullptr);
        q.close();
        q.setConnection(db.get());
        q.setReadOnly(false);
        q.setSQL(sql);
        q.open();
        grid.setDataSet(&q);
    }
    // Shown, active and focused, as a user finds it.
    void showActive()
    {
        grid.show();
        QApplication::setActiveWindow(&grid);
        grid.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    }
    int current() const { return grid.DataLink()->ActiveRecord(); }

    Query q;
    Grid grid;

private:
    bool& m_allSelected;
    int m_records;
};
