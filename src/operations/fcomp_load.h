#pragma once
// Reads one side's object list for the comparison run.
#include "operations/fcomp_model.h"

#include <functional>
#include <optional>
#include <vector>

class Connection;

// The keys of the rows of sql (type letters, name, schema, parent), in query order; the
// schema part is left empty for two specific schemas. Esc is polled before each row:
// nullopt when it ended the read. Server errors reach the caller.
[[nodiscard]] std::optional<std::vector<CompareKey>> readCompareKeys(Connection& db, const QString& sql,
                                                                     bool twoSchemas,
                                                                     const std::function<bool()>& cancelled);
