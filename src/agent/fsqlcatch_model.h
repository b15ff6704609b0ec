#pragma once
// The capture list's rows: a trace holds millions of events, so a row keeps its numbers as
// numbers and its repeated texts (event, application, user, login, error, database) as
// indexes into one table of texts; the statement and the times are its own.
#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class TraceEventModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TraceEventModel(QObject* parent = nullptr);

    void clear();
    // Rows of traceRow's sixteen cells, added at the end in one insertion.
    void appendRows(const std::vector<QStringList>& rows);

    [[nodiscard]] QString cellText(int row, int column) const;
    [[nodiscard]] static bool isNumericColumn(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Numbers as numbers (empty first), texts as texts; rows of equal keys keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    static constexpr int kNumbers = 6;    // CPU, Reads, Writes, Duration, ClientProcessID, SPID
    static constexpr int kShared = 6;     // event, application, NT user, login, error, database
    struct Row {
        std::array<quint32, kShared> shared{};
        std::array<qint64, kNumbers> number{};
        quint8 noNumber = 0;             // bit n: number n was empty
        QString text;
        QString start;
        QString end;
        QString binary;
    };

    quint32 intern(const QString& text);
    [[nodiscard]] Row makeRow(const QStringList& cells);

    std::vector<Row> m_rows;
    QStringList m_texts;                 // the shared texts; 0 is ""
    QHash<QString, quint32> m_textIds;
};
