#pragma once

class TfrmMain;

// The logon road the main window runs once at first paint unless the command line names a
// user: show the logon dialog, and on success open the object list window of the connection.
class ILogonStep {
public:
    virtual ~ILogonStep() = default;
    virtual void Logon(TfrmMain& main) = 0;
};
