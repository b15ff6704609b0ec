#pragma once

// A window whose editor's F5 runs the window's main command (the SQL window's execute, the
// index adviser's analysis) rather than a reload.
class IExecuteWindow {
public:
    virtual ~IExecuteWindow() = default;
    [[nodiscard]] virtual bool ExecuteEnabled() const = 0;
    virtual void Execute() = 0;
};
