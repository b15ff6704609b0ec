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
};

// The outcome of the last run.
enum TExecStatus { esRunning, esEndComplite, esEndError };
