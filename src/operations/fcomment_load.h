#pragma once
// The comment check's read: each program's script written by the writers, scanned into rows.
#include "objects/common/scriptenv_sql.h"
#include "operations/fcomment_model.h"

#include <functional>

class Connection;
class ScriptWriterRegistry;

struct CommentReadOptions {
    bool zeroBase = false;                 // the editor's line bar counts from 0
    std::function<bool()> cancelled;       // polled before each program
};

// The rows of every program in order, until cancelled. The script is written with blank
// lines kept, whatever env's NullLine says, so the numbers match the source page. A
// program whose script cannot be written gets its notice row with the writer's reason.
[[nodiscard]] std::vector<CommentRow> readCommentRows(const ScriptWriterRegistry& writers, Connection& db,
                                                      const ScriptEnv& env,
                                                      const std::vector<CommentProgram>& programs,
                                                      const CommentReadOptions& options);
// The same through the program's registry.
[[nodiscard]] std::vector<CommentRow> readCommentRows(Connection& db, const ScriptEnv& env,
                                                      const std::vector<CommentProgram>& programs,
                                                      const CommentReadOptions& options);
