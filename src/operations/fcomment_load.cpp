/*
 * Writes each program's script into a memory buffer, decodes it and passes it to commentRows, then
 * appends the returned rows in program order. A program whose script fails still yields a row,
 * since its reason travels along in CommentScript. Cancelling returns the rows gathered so far.
 */
#include "operations/fcomment_load.h"

#include "operations/scriptout_sql.h"
#include "platform/text/textcodec.h"

#include <QBuffer>

using namespace Qt::StringLiterals;

std::vector<CommentRow> readCommentRows(const ScriptWriterRegistry& writers, Connection& db, const ScriptEnv& env,
                                        const std::vector<CommentProgram>& programs,
                                        const CommentReadOptions& options)
{
    ScriptEnv keepBlank = env;
    keepBlank.script.NullLine = false;
    std::vector<CommentRow> rows;
    for (size_t i = 0; i < programs.size(); ++i) {
        // The poll sits between programs, so a program's rows are either all present or all
        // absent.
        if (options.cancelled && options.cancelled())
            break;
        const CommentProgram& program = programs[i];
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const ScriptRequest request{program.database, program.schema, program.name, {}, {}, {}, {}};
        const ScriptWriteResult result =
            OutputScript(writers, db, keepBlank, program.type, request, ScriptStream{&buffer, true}, false);
        CommentScript script;
        // An empty script keeps written true, so commentRows answers with its no-comments notice
        // and ignores the reason set below.
        script.written = result.status == ScriptWriteStatus::Written;
        // The codec refuses an empty text; an empty script simply has no comments.
        if (script.written && !buffer.data().isEmpty())
            script.text = TextCodec::of(TextEncoding::Utf16LE).decode(buffer.data());
        else if (result.status == ScriptWriteStatus::Missing)
            script.reason = u"%1 が見つかりません。"_s.arg(program.name);
        else
            script.reason = result.reason;
        // The index i goes into each row as programIndex, which ties a row back to its entry in
        // programs.
        std::vector<CommentRow> found = commentRows(program, int(i), script, options.zeroBase);
        rows.insert(rows.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    return rows;
}

std::vector<CommentRow> readCommentRows(Connection& db, const ScriptEnv& env,
                                        const std::vector<CommentProgram>& programs,
                                        const CommentReadOptions& options)
{
    return readCommentRows(ScriptWriters(), db, env, programs, options);
}
