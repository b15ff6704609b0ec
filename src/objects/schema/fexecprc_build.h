#pragma once
// The statements of the procedure execution window: the catalog reads of a program's kind
// and parameters, the EXECUTE that runs it with every parameter bound by position, the
// SELECT of a table function, and the text shown after a run.
#include "objects/common/catalog_sql.h"
#include "objects/common/scriptenv_sql.h"
#include "objects/schema/fexecprc_model.h"

#include <QList>
#include <QString>

#include <stdexcept>

class Param;
class Params;
class Query;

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

// "execute :qv_ret = [schema].[name]" CR LF and a marker per parameter after the return
// value (its name with ":" for the "@"), " output" behind the output parameters' markers.
[[nodiscard]] QString execProcStatement(const ScriptEnv& env, const QString& schema, const QString& name,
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
// numerics as their text (never through floating point), floats as doubles, an empty value
// as NULL (dates and times included), a table result as " ". Throws ExecValueError for a
// value that is not a number of its type. `direction` false binds every parameter as input.
void bindExecParam(Param& p, const ExecParam& param, bool direction = true);

// "select * from [db].[schema].[name](:a,:b)": a table function's rows, its arguments bound
// like the EXECUTE's (the result row gives none).
[[nodiscard]] QString tableFunctionSelect(const ScriptEnv& env, const QString& database, const QString& schema,
                                          const QString& name, const QList<ExecParam>& params);
// The parameters of tableFunctionSelect, in its marker order.
[[nodiscard]] QList<ExecParam> tableFunctionArguments(const QList<ExecParam>& params);

// The output's lines for a table function's rows: the column names, then one line a row,
// TAB between columns ("(レコードが見つかりませんでした)" without rows), appended to out.
void appendResultRows(QString& out, const Query& rows);

// "hh:mm:ss.zzz" of a run's elapsed milliseconds.
[[nodiscard]] QString elapsedText(qint64 ms);
