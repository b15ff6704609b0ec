#pragma once
// A started shared unit over a settings file in a throw-away home, for the tests of what
// the options keep in the settings.
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "platform/settings/settingsstore.h"

#include "support/qvtest.h"

#include <memory>

class SettingsUnitTest : public TempHomeTest {
protected:
    void SetUp() override { restart(); }
    void TearDown() override
    {
        SetEditorOptionSteps({});
        unit.reset();
    }

    // A new process: everything in memory is gone, the settings file stays.
    void restart()
    {
        unit.reset();
        QvSubStartup s;
        s.store = SettingsStore::openFile(home.configDir() + QStringLiteral("/test-settings.json"));
        unit = std::make_unique<QvSubScope>(s);
    }
    // A key below the program's settings key ("EDITOR").
    static QString key(const QString& sub) { return RegistryPath(sub); }
    SettingsStore& store() const { return Registry->store(); }

    std::unique_ptr<QvSubScope> unit;
};
