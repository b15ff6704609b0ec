#pragma once
// The sample source files the source window shows: their names under the application-data
// folder, and their installation from the copies shipped beside the program.
#include <QString>

// "sample/procedure.sql" (type 51) or "sample/function.sql" (52); on Azure SQL Database
// "procedure_azure.sql" and "function_azure.sql" in that folder.
[[nodiscard]] QString SampleFileName(int objType, bool azure);
// Copies each sample file of shippedDir that appDataDir + "sample/" lacks; a file the user
// has there already stays as it is. Answers how many were copied; failures copy nothing of
// that file and are not reported (the sample window says the file is missing).
int InstallSampleFiles(const QString& shippedDir, const QString& appDataDir);
