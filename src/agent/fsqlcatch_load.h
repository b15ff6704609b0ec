#pragma once
// The capture list's read of one trace file, without widgets. A server error reaches the
// caller as DbError; the rows added before it stay in the model.
#include <QString>

class Connection;
class Query;
class TraceEventModel;

// Reads the events of one file (fileLiteral from traceFileLiteral) into model, block by
// block; the statement of an sp_executesql call alone with extract. Returns the rows added.
int loadTraceFile(Connection& db, int version, const QString& fileLiteral, bool extract, TraceEventModel& model);
// The rows of an open query of traceReadSql's columns into model, the same way.
int loadTraceRows(const Query& q, bool extract, TraceEventModel& model);
