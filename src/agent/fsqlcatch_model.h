#pragma once
// The capture list's rows: a trace holds millions of events, so a row keeps its numbers and
// times as numbers and its repeated texts (event, application, user, login, error, database)
// as indexes into one table of texts; only the statement is a text of its own. Sorting moves
// an order of the rows, never the rows.
#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <vector>

// One read record as the dataset holds it: traceReadSql's seventeen columns (NULL as empty).
using TraceRecord = std::array<QStringView, 17>;

class TraceEventModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TraceEventModel(QObject* parent = nullptr);

    void clear();
    // Rows of traceRow's sixteen cells, added at the end in one insertion.
    void appendRows(const std::vector<QStringList>& rows);
    // Read records shown as traceRow shows them (the statement of an sp_executesql call alone
    // with extract), added at the end in one insertion.
    void appendRecords(const std::vector<TraceRecord>& records, bool extract);

    [[nodiscard]] QString cellText(int row, int column) const;
    [[nodiscard]] static bool isNumericColumn(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Numbers as numbers (empty first), times in time order, texts as texts; rows of equal keys
    // keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    static constexpr int kNumbers = 6;    // CPU, Reads, Writes, Duration, ClientProcessID, SPID
    static constexpr int kShared = 6;     // event, application, NT user, login, error, database
    struct Row {
        std::array<quint32, kShared> shared{};
        std::array<qint64, kNumbers> number{};
        // Start and end: milliseconds from the first Julian day, or a shared text (kTextTime)
        // when the value is no date-time, or kNoTime.
        std::array<qint64, 2> time{};
        quint32 binary = 0;              // index into m_binaries; 0: none
        quint8 noNumber = 0;             // bit n: number n was empty
        QString text;
    };

    quint32 intern(QStringView text);
    quint32 internShared(int slot, QStringView text);
    qint64 timeValue(QStringView stored, bool shown);
    [[nodiscard]] QString timeText(qint64 value) const;
    void setNumber(Row& row, int n, QStringView text);
    quint32 addBinary(QStringView text);
    [[nodiscard]] const Row& rowAt(int row) const { return m_rows[m_order[size_t(row)]]; }
    void appendRow(Row&& row);

    std::vector<Row> m_rows;
    std::vector<quint32> m_order;        // shown position -> row
    QStringList m_texts;                 // the shared texts; 0 is ""
    QHash<QString, quint32> m_textIds;
    std::array<quint32, kShared> m_lastShared{};   // the text each slot took last: rows repeat them
    QStringList m_binaries;              // 0 is ""
};
