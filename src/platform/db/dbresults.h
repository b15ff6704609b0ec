#pragma once
// Every result set of one batch, where a Query keeps only the first: a plan comes back as one
// result per statement.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Connection;

// One result set's rows; a NULL cell is nullopt.
using ResultRows = std::vector<std::vector<std::optional<QString>>>;

// Sends sql unprepared and as it stands (no parameter markers), reads each result set that
// has columns whole, in order, and leaves the session free. Throws DbError. With columnNames,
// each result's column names are appended there, in the same order.
[[nodiscard]] std::vector<ResultRows> ReadAllResults(Connection& connection, const QString& sql,
                                                     std::vector<QStringList>* columnNames = nullptr);
