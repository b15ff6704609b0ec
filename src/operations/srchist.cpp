/*
 * Connects the source history's saving rules to the user interface. The before and after entry
 * points both end in save(), which runs SaveSourceHistory with that side's current options and a
 * callback for the file question. The callback uses a replaced chooser if one is set, else Qt's
 * save dialog. Installing registers one writer as the current source history and ties its life to
 * the main window.
 */
#include "operations/srchist.h"

#include "shell/fmain.h"
#include "shell/foption_model.h"

#include <QFileDialog>
#include <QObject>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One chooser for all writers, made at first use; while it is empty the real dialog is shown.
HistoryFileChooser& fileChooser()
{
    static HistoryFileChooser chooser;
    return chooser;
}

std::optional<QString> askHistoryFile(QWidget* parent, const QString& title, const QString& proposed)
{
    if (fileChooser())
        return fileChooser()(title, proposed);
    // The dialog asks before it replaces a file.
    const QString chosen = QFileDialog::getSaveFileName(
        parent, title, proposed,
        FileDialogFilter(u"SQLファイル(*.sql)|*.sql|テキストファイル(*.txt)|*.txt|すべてのファイル(*.*)|*.*"_s));
    // Qt returns an empty string for a cancelled dialog; nullopt tells SaveSourceHistory to write
    // nothing.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

} // namespace

void TSourceHistoryWriter::SetFileChooser(HistoryFileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

void TSourceHistoryWriter::save(HistorySide side, Connection& db, const ScriptEnv& env, const HistoryRequest& request)
{
    QWidget* parent = m_dialogParent;
    (void)SaveSourceHistory(db, env, side, HistoryOptionsOf(side), request,
                            [parent](const QString& title, const QString& proposed) {
                                return askHistoryFile(parent, title, proposed);
                            });
}

void TSourceHistoryWriter::SaveBeforeSource(Connection& db, const ScriptEnv& env, const QString& database,
                                            const QString& schema, const QString& name, int objectType)
{
    save(HistorySide::Before, db, env, HistoryRequest{database, schema, name, objectType});
}

void TSourceHistoryWriter::SaveAfterSource(Connection& db, const ScriptEnv& env, const QString& database,
                                           const QString& schema, const QString& name, int objectType)
{
    save(HistorySide::After, db, env, HistoryRequest{database, schema, name, objectType});
}

void InstallSourceHistory(TfrmMain& main)
{
    auto* writer = new TSourceHistoryWriter(&main);
    SetSourceHistory(writer);
    // The compile roads of main's windows end with it; the hook never outlives the writer.
    QObject::connect(&main, &QObject::destroyed, [writer] {
        // Unhook before deleting, and only if this writer is still the current one: a history set
        // later by someone else stays in place.
        if (&CurrentSourceHistory() == writer)
            SetSourceHistory(nullptr);
        delete writer;
    });
}
