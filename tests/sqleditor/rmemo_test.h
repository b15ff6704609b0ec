/*
 * Starts the unit scope on an in-memory store, then builds the main window and a host form around
 * the editor frame, whose schema and name answers are plain fields a test can set.
 */
#pragma once
// A host window for the editor frame on a main window, with the program's settings in memory.
#include "controls/qvmemo.h"
#include "core/qvsub.h"
#include "platform/settings/settingsstore.h"
#include "shell/fmain.h"
#include "shell/qvforms.h"
#include "sqleditor/rmemo.h"
#include "support/qvtest.h"

#include <QVBoxLayout>

#include <memory>
#include <optional>

class MemoHost : public TqvForm, public IMemoFrameHost {
public:
    explicit MemoHost(TfrmMain& main) : TqvForm(main)
    {
        frame = new TfraMemo(this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
        FormCreate();
    }
    QString MemoSchemaText() const override { return schema; }
    QString MemoNameText() const override { return name; }

    TfraMemo* frame = nullptr;
    QString schema;
    QString name;
};

class MemoFrameTest : public TempHomeTest {
protected:
    MemoFrameTest()
    {
        QvSubStartup startup;
        startup.appDataFolder = home.path();
        startup.store = store;
        m_unit.emplace(startup);
        main = std::make_unique<TfrmMain>();
        host = std::make_unique<MemoHost>(*main);
        frame = host->frame;
    }
    ~MemoFrameTest() override
    {
        // m_unit is declared last, so member destruction alone would end it before the windows.
        // Resetting them here, the host before the main window it was built on, keeps the unit
        // alive until both are gone.
        host.reset();
        main.reset();
    }

    // A miss is recorded as a non-fatal failure and null is returned, so the test runs on and the
    // caller must check the pointer.
    template <class W>
    W* child(const QString& name) const
    {
        W* found = frame->findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    std::shared_ptr<SettingsStore> store = SettingsStore::inMemory();
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<MemoHost> host;
    TfraMemo* frame = nullptr;

private:
    std::optional<QvSubScope> m_unit;
};
