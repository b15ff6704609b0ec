// Loading and saving every option record as the main window does at start and close, with
// and without the editor's steps (1,334 reserved words and 80 shortcut keys): those steps
// should at most double the time of the pair.
#include "controls/qvsub_editor.h"
#include "core/qvsub.h"
#include "core/qvsub_shortcut.h"
#include "platform/settings/settingsstore.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

void registerActions(std::map<QString, QKeySequence>& keys)
{
    for (const char16_t* name : ShortcutValueNames()) {
        QKeySequence* k = &keys[ShortcutActionName(QString::fromUtf16(name))];
        *k = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5);
        ShortcutActions().Register(ShortcutActionName(QString::fromUtf16(name)),
                                   {[k] { return *k; }, [k](const QKeySequence& s) { *k = s; }, {}});
    }
}

void loadAndSave(benchmark::State& state, bool editorSteps)
{
    QTemporaryDir dir;
    QvSubStartup startup;
    startup.exeDir = startup.documentsFolder = startup.appDataFolder = dir.path();
    startup.store = SettingsStore::openFile(dir.filePath(u"settings.json"_s));
    const QvSubScope unit(startup);
    std::map<QString, QKeySequence> keys;
    if (editorSteps) {
        registerActions(keys);
        InstallEditorOptionSteps();
    } else {
        SetEditorOptionSteps({});
    }
    LoadOptions();
    SaveOptions();   // the file holds every key from here on
    for (auto _ : state) {
        LoadOptions();
        SaveOptions();
    }
    SetEditorOptionSteps({});
    ShortcutActions().Clear();
}

void BM_OptionsWithoutEditorSteps(benchmark::State& state) { loadAndSave(state, false); }
void BM_OptionsWithEditorSteps(benchmark::State& state) { loadAndSave(state, true); }
BENCHMARK(BM_OptionsWithoutEditorSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptionsWithEditorSteps)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
