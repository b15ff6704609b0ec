#pragma once
// The report items of the table and view windows: the main window's report items that the
// window's kind takes, put into its object menu (enabled only for an object that exists)
// and its output menu (always enabled), the last name first.
#include <QString>

#include <functional>

class QAction;
class QMenu;
class TqvForm;

void FillReportItems(TqvForm& window, QMenu* objectMenu, QMenu* outputMenu, bool exists,
                     const std::function<bool(const QString& definition)>& accepts,
                     const std::function<void(const QAction* item)>& click);
