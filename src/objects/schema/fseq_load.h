#pragma once
// The sequence window's catalog read and the hidden script writer of type 58.
#include "objects/common/catalog_sql.h"
#include "objects/common/scriptwriter_sql.h"
#include "objects/schema/fseq_model.h"

#include <optional>

class Connection;

// One row of sys.sequences with its type name: :OWNER :NAME. The same text on every server.
// Columns: current, minimum, maximum, increment, is_cached, cache_size, type name,
// precision, is_cycling, start, system_type_id.
[[nodiscard]] CatalogQuery sequenceQuery();

// Reads the sequence in its database; the no-limit boxes are on where a limit equals its
// type's (unknown types: both off). nullopt when the sequence is not there.
[[nodiscard]] std::optional<SequenceDef> loadSequence(Connection& db, const QString& database, const QString& schema,
                                                      const QString& name);

// The hidden writer of type 58: the DROP script with the script option Drop, else the CREATE
// script, under the request's new schema and name when both are given. Missing when the
// sequence is not there.
ScriptWriteResult writeSequenceScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                      ScriptSink& sink);
