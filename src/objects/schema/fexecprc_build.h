#pragma once
// The statements of the procedure execution window: the catalog reads of a program's kind
// and parameters, the call that runs it with every parameter bound by position, the SELECT
// of a table function, and the text shown after a run.
#include "objects/common/catalog_sql.h"
#include "objects/common/scriptenv_sql.h"
#include "objects/schema/fexecprc_model.h"

#include <QList>
#include <QString>

#include <stdexcept>
#include <vector>

class Param;
class Params;
class Query;
class RowStore;
struct FieldDef;

// "select type from sys.objects ..." (version 9 on) or "select xtype from sysobjects ...";
// the object bound as :OWNER and :NAME.
[[nodiscard]] CatalogQuery execProcKindQuery(const ServerKind& server);
// Whether a catalog type is that of a table function ("TF" or "IF").
[[nodiscard]] bool isTableFunctionType(const QString& type);

// The parameters of the program, the return value as its first row: from sys.all_parameters
// (version 9 on) or syscolumns, with a row of its own for a procedure's return value ("int")
// or a table function's result ("TABLE"), in parameter order, since they bind by position.
[[nodiscard]] CatalogQuery execProcParamQuery(const ServerKind& server, int objectType, bool tableFunction);

// A parameter's type text from the catalog's type and length: the six sized types get
// "(n)", or "(max)" for a variable one of length -1.
[[nodiscard]] QString execParamTypeText(const QString& type, int length);

// The form a run takes: a table function's rows are selected, a scalar function's value
// too; a procedure that the catalog does not know by its name ("kind" empty) and whose name
// ends in ";" and digits is a numbered procedure; any other procedure is called.
[[nodiscard]] ExecForm execFormOf(int objectType, bool tableFunction, const QString& kind, const QString& name);

// An input parameter the user left at the default the catalog gives for it.
[[nodiscard]] bool leftAtDefault(const ExecParam& param);

// The statement that runs the program and the list parameter each of its markers binds, in
// marker order. Markers are ":qv_ret" for the return value and ":qv_<n>" for the n-th
// list entry.
//   Call:     "{:qv_ret = call [schema].[name](:qv_1, :qv_2)}": the driver sends it as a
//             remote procedure call, the return value and the OUTPUT parameters bound as
//             output; input parameters left at their default at the end are left out.
//   Numbered: "declare @qv_ret int" CR LF "execute @qv_ret = [schema].[name];2 :qv_1"
//             CR LF "select @qv_ret": the return value comes back as the last result.
//   Function: "select [schema].[name](:qv_1, default)": a parameter left at its default is
//             written "default".
struct ExecCall {
    QString sql;
    QList<int> bound;
};
[[nodiscard]] ExecCall execProcCall(const ScriptEnv& env, ExecForm form, const QString& schema, const QString& name,
                                    const QList<ExecParam>& params);

// A typed value that its parameter's type cannot take; nothing has been sent.
class ExecValueError : public std::runtime_error {
public:
    explicit ExecValueError(const QString& message);
    [[nodiscard]] QString message() const { return m_message; }

private:
    QString m_message;
};

// Binds p to what the user typed, by the parameter's type: integers as integers, exact
// numerics as their text (never through floating point), floats as doubles, binary values
// as their bytes ("0x" and hex digits), dates and date-times in the form every language and
// DATEFORMAT reads alike ("yyyymmdd", ISO 8601 with a "T"), an empty value as NULL (dates and
// times included), a table result as " ". The declared type, size, precision and scale go
// with it, so that an output value comes back whole and in its type. Throws ExecValueError
// for a value that is not a number or binary value of its type. `direction` false binds
// every parameter as input.
void bindExecParam(Param& p, const ExecParam& param, bool direction = true);

// "select * from [db].[schema].[name](:a,:b)": a table function's rows, its arguments bound
// like the EXECUTE's (the result row gives none), "default" for one left at its default.
[[nodiscard]] QString tableFunctionSelect(const ScriptEnv& env, const QString& database, const QString& schema,
                                          const QString& name, const QList<ExecParam>& params);
// The parameters of tableFunctionSelect, in its marker order.
[[nodiscard]] QList<ExecParam> tableFunctionArguments(const QList<ExecParam>& params);

// The output's lines for a result's rows: the column names, then one line a row, TAB
// between columns ("(レコードが見つかりませんでした)" without rows), appended to out.
void appendResultRows(QString& out, const Query& rows);
void appendResultRows(QString& out, const std::vector<FieldDef>& fields, const RowStore& rows);

// "hh:mm:ss.zzz" of a run's elapsed milliseconds.
[[nodiscard]] QString elapsedText(qint64 ms);
