#pragma once

class QWidget;

// What the main window asks of a child window before the program ends. A window that holds
// unsaved changes offers to compile them here; false keeps the whole program open. An
// object list window answers for the windows it owns as well.
class IQvForm {
public:
    virtual ~IQvForm() = default;
    virtual bool CloseQuery() = 0;
    // The object list window whose connection the window works on; nullptr for none.
    virtual QWidget* OwnerForm() const { return nullptr; }
    // The set of open connections changed (a connection window opened or closed).
    virtual void DBChange() {}
};
