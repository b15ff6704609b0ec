#pragma once
// Shell services for the tests of windows that take the DDL road: each request is recorded
// instead of run.
#include "shell/ddlroad.h"

#include <vector>

// Records each request; unless the outcome is NotRun (a cancelled preview) the request's
// before-run step runs as the road runs it.
class RecordingServices final : public IShellServices {
public:
    DdlOutcome runDdl(TfrmObject&, DdlRequest request) override
    {
        if (outcome != DdlOutcome::NotRun && request.beforeRun)
            request.beforeRun();
        requests.push_back(std::move(request));
        return outcome;
    }
    std::vector<DdlRequest> requests;
    DdlOutcome outcome = DdlOutcome::Done;
};
