#pragma once
#include <QString>

// What the main window needs of the object list window of one connection: its label, the
// counts shown in the status line and the server facts that decide which commands apply.
// The object list window is a QWidget child of the main window that also implements this.
class IObjectListWindow {
public:
    virtual ~IObjectListWindow() = default;

    // Login " @ " server (or schema "." name " @ " server when both are given), with "."
    // and the database appended when IsAddDB; connection labels and window captions use it.
    virtual QString GetConnectInfo(const QString& Schema, const QString& ObjectName, bool IsAddDB) const = 0;
    virtual int ObjectCount() const = 0;           // items in the object list
    virtual int SelectedObjectCount() const = 0;   // selected items in the object list
    virtual bool IsAzure() const = 0;
    virtual int DBVer() const = 0;                 // server major version, or the forced one
};
