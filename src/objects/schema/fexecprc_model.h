#pragma once
// The parameters of a stored procedure or function as the execution window lists them.
#include <QString>

// What a parameter is for; the values are the pictures the list shows for them.
enum class ExecParamRole { Result = 79, Input = 80, Output = 81 };

struct ExecParam {
    QString caption;   // the name with its "@", or "RESULT" for the return value
    QString type;      // the type text: "int", "nvarchar(50)", "varchar(max)", "TABLE"
    QString value;     // what the user typed
    ExecParamRole role = ExecParamRole::Input;
    int precision = 0; // of decimal types; scale also of time types, as the catalog gives them
    int scale = 0;
    // The catalog knows the parameter's default (a CLR program's; T-SQL defaults are not
    // kept in the catalog), which is then also the value the list starts with.
    bool hasDefault = false;
    QString defaultValue;
};

// The outcome of the last run.
enum TExecStatus { esRunning, esEndComplite, esEndError };

// How a run reaches the server.
enum class ExecForm {
    Call,          // a procedure, as a remote procedure call: its return value and OUTPUT
                   // parameters come back as parameters
    Numbered,      // a numbered procedure ("name;2"), which no call can name: a batch that
                   // selects the return value after the EXECUTE
    Function,      // a scalar function: a SELECT of its value
    TableFunction  // not executed; its rows are selected
};
