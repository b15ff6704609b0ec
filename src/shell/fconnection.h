#pragma once
// The import window: lists the connection profiles of older generations of the program and
// copies the chosen ones into the logon dialog's profiles.
#include "shell/fconnection_model.h"

#include <QDialog>
#include <QList>

class QAction;
class QLabel;
class QToolBar;
class QTreeWidget;

// The size of a dialog and the column widths of its list under a GUI key ("Width",
// "Height", "Col0"...): read (key created when missing) with defaults for the columns,
// and written back.
void LoadListDialogSize(QDialog& dialog, QTreeWidget& list, const QString& key, const QList<int>& colDefaults);
void SaveListDialogSize(const QDialog& dialog, const QTreeWidget& list, const QString& key);

class TfrmConnection final : public QDialog {
    Q_OBJECT
public:
    // AList: the logon dialog's profiles. True when profiles were imported (the caller then
    // reloads its list). With nothing to import the user is told so and no window opens.
    static bool ShowWindow(QWidget* owner, const QList<TLogonProfile>& AList);

    TfrmConnection(QWidget* owner, const QList<TOldProfile>& found);
    ~TfrmConnection() override;

    // The selected rows, in list order.
    [[nodiscard]] QList<TOldProfile> selectedProfiles() const;

protected:
    // However the window closes, its size is kept.
    void done(int result) override;

private:
    void createLayout();
    void fillList();

    QList<TOldProfile> m_found;
    QLabel* lblMessage = nullptr;
    QToolBar* tolMain = nullptr;
    QAction* actImport = nullptr;
    QAction* actExit = nullptr;
    QTreeWidget* lstUserID = nullptr;
};
