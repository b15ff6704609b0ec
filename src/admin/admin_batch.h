#pragma once
// The batch commands of the administration lists (delete, detach, shrink) run over the
// shared selection walk and its multi-pass driver; this is only how they end.
#include "controls/selectionloop_model.h"

#include <QString>

// Further passes while a pass removes something (a database or file another one needs goes
// once that one is gone). ignoreErrors: the database list's delete sets it, the filegroup
// and file list's follows Option.DelErr.
[[nodiscard]] BatchRules AdminBatchRules(bool ignoreErrors);

// Every item the last pass could not handle, one line each with the server's message:
// "次の項目を処理できませんでした。" then "caption: message".
[[nodiscard]] QString BatchFailureText(const BatchResult& result);

// Shows what a batch that did not run through must show: the error that stopped it, or the
// items still failing (BatchFailureText); Esc shows nothing. True only when every item was
// handled, so the caller shows its completion message.
bool ReportBatchResult(const BatchResult& result);
