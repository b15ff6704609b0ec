#pragma once
// The items a batch over the object list passed over because they failed (the ignore box
// ticked), as the closing messages list them: each caption with the server's text.
#include "controls/selectionloop_model.h"
#include "operations/failurelist_model.h"

[[nodiscard]] inline QList<ObjectFailure> ObjectFailures(const BatchResult& result)
{
    QList<ObjectFailure> failed;
    failed.reserve(result.failures.size());
    for (const BatchFailure& f : result.failures)
        failed << ObjectFailure{f.caption, f.message};
    return failed;
}
