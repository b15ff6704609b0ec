#pragma once
// The generator's values: one value per column and row by the column's set type, written
// into the parameter arrays of the run's statement, and the link tables whose rows feed
// link-table values. The random source is injected and seeded once per run, so a run can be
// replayed and every rule tested by table. No widgets.
#include "datatools/fdatagen_build.h"

#include <QVariant>

#include <array>
#include <span>
#include <vector>

class Connection;
class Params;

// Uniform draws of one run.
class IDataGenRandom {
public:
    virtual ~IDataGenRandom() = default;
    // An integer from 0 to n − 1; 0 when n is 0 or less.
    virtual qint64 below(qint64 n) = 0;
    // A real from 0 up to, not including, 1.
    virtual double fraction() = 0;
    // out.size() draws of below(n), in order (a random string's characters).
    virtual void belowEach(qint64 n, std::span<qint64> out)
    {
        for (qint64& v : out)
            v = below(n);
    }
};

// xoshiro256** seeded through splitmix64: a generator makes some fifty draws for every row,
// so the engine is one of the cheap ones; its sequences are good enough for test data.
class DataGenRandom final : public IDataGenRandom {
public:
    explicit DataGenRandom(quint64 seed);
    qint64 below(qint64 n) override;
    double fraction() override;
    // Two draws from each 64-bit word when n fits 32 bits, each still exactly uniform.
    void belowEach(qint64 n, std::span<qint64> out) override;

private:
    quint64 next();
    std::array<quint64, 4> m_state{};
};

// The 26 letters, the 36 digits and letters, and the 71 full-width characters the random
// strings draw from.
[[nodiscard]] const QString& DataGenLetterChars();
[[nodiscard]] const QString& DataGenAlnumChars();
[[nodiscard]] const QString& DataGenFullWidthChars();

// A number as every server language reads it: "." and no grouping, the shortest text that
// reads back as the same double, never an exponent.
[[nodiscard]] QString DataGenNumberText(double value);

// The link tables of a run, each read whole when opened (the session serves one statement at
// a time while the inserts run). A table without rows is marked empty; its columns give "".
class DataGenLinkQueries {
public:
    struct Select {
        QString key;   // "[db].[owner].[table]", "[owner].[table]" or "[table]"
        QString sql;   // the "use" line, "SELECT [a], [b] FROM " + key
    };
    // Groups the link columns by table key, one select item per column (two columns taking the
    // same link column get two items), and sets each link column's LinkQueryTabPos/ColPos.
    [[nodiscard]] static QList<Select> Selects(QList<TColParams>& columns, const QString& useLine);

    // Reads every select whole, in order; a failing read is raised and nothing stays open.
    void Open(Connection& db, const QList<Select>& selects);
    // The rows of each table as the tests' fake cursor gives them, each at its first row.
    void SetTables(std::vector<std::vector<QStringList>> tables);
    void Close();
    [[nodiscard]] int count() const { return int(m_tables.size()); }

    // Before every generated row: each table stays (1 in 20), moves one row on, or moves one
    // and draws again (1 in 20); past the last row it starts again at the first.
    void NextLinkRows(IDataGenRandom& random);
    [[nodiscard]] bool Empty(int table) const;
    [[nodiscard]] int Position(int table) const;
    [[nodiscard]] QString Value(int table, int column) const;

private:
    struct Table {
        std::vector<QStringList> rows;
        int pos = 0;
    };
    std::vector<Table> m_tables;
};

// What a row's values come from besides its column's settings: the link tables, and the
// parent row with the parent table's column names (parent mode).
struct DataGenRowSources {
    const DataGenLinkQueries* links = nullptr;
    const QStringList* parentColumns = nullptr;
    const QStringList* parentRow = nullptr;
};

// The value of a column for the row numbered `row` of its run (under its parent row in parent
// mode): text, a date value for DataGenBind::Date, never NULL (the NULL ratio is the filler's).
[[nodiscard]] QVariant DataGenValue(const TColParams& column, qint64 row, IDataGenRandom& random,
                                    const DataGenRowSources& sources);

// Gives each parameter of the plan its type for the run: text or date; NULL elements keep it.
void DataGenPrepareParams(const DataGenParamPlan& plan, Params& params);
// Fills element `index` of the n-th parameter with the n-th planned column's value for `row`:
// NULL (a typed NULL of the parameter's type) when a draw below 100 falls below the NULL ratio.
void DataGenFillRow(const DataGenParamPlan& plan, const QList<TColParams>& columns, qint64 row, int index,
                    IDataGenRandom& random, const DataGenRowSources& sources, Params& params);
