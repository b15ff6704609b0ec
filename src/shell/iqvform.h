#pragma once

// What the main window asks of a child window before the program ends. A window that holds
// unsaved changes offers to compile them here; false keeps the whole program open. An
// object list window answers for the windows it owns as well.
class IQvForm {
public:
    virtual ~IQvForm() = default;
    virtual bool CloseQuery() = 0;
};
