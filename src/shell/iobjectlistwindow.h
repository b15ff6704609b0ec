#pragma once
#include <QString>
#include <QtGlobal>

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
    // The last fill of the list lost reads the user must hear of (the status line says so).
    virtual bool ListReadFailed() const { return false; }
    virtual bool IsAzure() const = 0;
    virtual int DBVer() const = 0;                 // server major version, or the forced one

    // Copy the main window's user-command and report menus into the window's own menus.
    virtual void SetCommandList() = 0;
    virtual void SetReportList() = 0;
    // Run a user command, or write a report, by its menu caption on the selected objects.
    virtual void UserCommandClick(const QString& caption) = 0;
    virtual void ReportClick(const QString& caption, int outputType) = 0;

    // The main window's calls that windows without the command may leave alone.
    // Copy the keys of the main window's object-list command holders into the own commands.
    virtual void SetShortCut() {}
    // Open an empty definition window of that object type in the current database and schema.
    virtual void NewObject(int ObjType) { Q_UNUSED(ObjType); }
    // Show the object list as a list of names or as a table with details.
    enum class ListStyle { List, Report };
    virtual void SetListStyle(ListStyle style) { Q_UNUSED(style); }
};
