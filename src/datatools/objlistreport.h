#pragma once
// The object-list report of a connection window: the selected objects (deselected as they
// are taken) into one workbook with a sheet per type, database and schema. Failures are
// shown here and the call returns; only a malformed definition ends in SilentAbort. Once the
// workbook exists it is saved, also after a failure, with what was written until then.
#include <QString>

class TfrmObject;

// Whether a file was saved.
bool objectListReport(TfrmObject& window, const QString& definition, const QString& file);
