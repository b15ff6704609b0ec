#pragma once
// The writer of the source history files: installed at start as the compile roads' source
// history, it saves before and after images under the history options, asking for the file
// in a save dialog over the main window when an option says so.
#include "objects/common/sourcehistory_sql.h"
#include "operations/srchist_model.h"

class QWidget;
class TfrmMain;

class TSourceHistoryWriter final : public SourceHistory {
public:
    explicit TSourceHistoryWriter(QWidget* dialogParent) : m_dialogParent(dialogParent) {}

    void SaveBeforeSource(Connection& db, const ScriptEnv& env, const QString& database, const QString& schema,
                          const QString& name, int objectType) override;
    void SaveAfterSource(Connection& db, const ScriptEnv& env, const QString& database, const QString& schema,
                         const QString& name, int objectType) override;

    // Replaces the save dialog (tests); an empty chooser restores it.
    static void SetFileChooser(HistoryFileChooser chooser);

private:
    void save(HistorySide side, Connection& db, const ScriptEnv& env, const HistoryRequest& request);

    QWidget* m_dialogParent;
};

// Installs the program's writer, its dialogs owned by main, for as long as main lives.
void InstallSourceHistory(TfrmMain& main);
