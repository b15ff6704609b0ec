/*
 * Tests the names, text form and persistence of keyboard shortcuts. Stored value names map to
 * action names, and the load and save steps reach the actions through the ShortcutActions()
 * registry. The step tests register closures over a map of keys in place of real actions, so a
 * load shows up in the map and a save reads from it. Registration has to come before LoadOptions,
 * since a value without a registered action is left as stored.
 */
#include "core/qvsub_shortcut.h"

#include "core/qvsub_settings_test.h"

#include <QAction>

#include <map>

namespace qvsub_shortcut_test {

using namespace Qt::StringLiterals;

namespace {

TEST(ShortcutNames, StoredOrderAndActions)
{
    // Checking the neighbours 25 and 26 as well as both ends catches a name inserted or moved
    // within the list even if the total stays at 80.
    const auto names = ShortcutValueNames();
    ASSERT_EQ(names.size(), 80u);
    EXPECT_EQ(QString::fromUtf16(names.front()), u"DBCommit"_s);
    EXPECT_EQ(QString::fromUtf16(names[25]), u"EditOpen"_s);
    EXPECT_EQ(QString::fromUtf16(names[26]), u"ObjectNew"_s);
    EXPECT_EQ(QString::fromUtf16(names.back()), u"AddWorkSpace"_s);

    struct Case { QString value, action; };
    const Case cases[] = {
        {u"DBCommit"_s, u"actDBCommit"_s},
        {u"EditOpen"_s, u"actEditJumpDefine"_s},
        {u"ObjectOpen"_s, u"actOpen"_s},
        {u"ObjectOpenDataTop"_s, u"actOpenDataTop"_s},
        {u"Comment"_s, u"actComment"_s},
        {u"ViewMSProfiler"_s, u"actViewMSProfiler"_s},
    };
    // The action name can't be derived by putting "act" in front: EditOpen maps to
    // actEditJumpDefine, and ObjectOpen loses its first part to become actOpen.
    for (const Case& c : cases)
        EXPECT_EQ(ShortcutActionName(c.value), c.action) << c.value.toStdString();
}

TEST(ShortcutText, ReadsKeySequencesOnly)
{
    struct Case { const char* why; QString text; QKeySequence key; };
    const Case cases[] = {
        {"plain", u"Ctrl+S"_s, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"modifiers in any order", u"Shift+Ctrl+Z"_s, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {"named key", u"Del"_s, QKeySequence(Qt::Key_Delete)},
        {"two chords", u"Ctrl+K, Ctrl+S"_s, QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_S)},
        {"the removal mark", kNoShortcutText, QKeySequence()},
        {"garbage", u"garbage"_s, QKeySequence()},
        {"modifier alone", u"Ctrl+"_s, QKeySequence()},
        {"empty", QString(), QKeySequence()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(TextToShortcut(c.text), c.key);
    }
    // Writing uses one fixed modifier order, so "Shift+Ctrl+Z" is read but comes back as
    // "Ctrl+Shift+Z".
    EXPECT_EQ(ShortcutToText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)), u"Ctrl+Shift+Z"_s);
    EXPECT_EQ(ShortcutToText(QKeySequence()), kNoShortcutText);
}

// Stand-ins for the main window's actions: every value name has one, with a few built-in keys.
class ShortcutStepTest : public SettingsUnitTest {
protected:
    void SetUp() override
    {
        SettingsUnitTest::SetUp();
        TqvOptionSteps steps;
        steps.LoadShortcut = LoadShortcuts;
        steps.SaveShortcut = SaveShortcuts;
        SetEditorOptionSteps(steps);
        registerAll();
    }
    void TearDown() override
    {
        // The registered closures point into keys, so they must be gone before the fixture and its
        // map are destroyed.
        ShortcutActions().Clear();
        SettingsUnitTest::TearDown();
    }
    void registerAll()
    {
        keys.clear();
        ShortcutActions().Clear();
        for (const char16_t* name : ShortcutValueNames())
            keys[ShortcutActionName(QString::fromUtf16(name))] = QKeySequence();
        keys[u"actEditCopy"_s] = QKeySequence(u"Ctrl+C"_s);
        keys[u"actDelete"_s] = QKeySequence(u"Del"_s);
        for (auto& [name, key] : keys) {
            // The closures share the map's value through this pointer instead of copying it.
            // std::map keeps elements in place when others are added, so the pointer holds until
            // keys.clear(), and registerAll() therefore registers everything anew.
            QKeySequence* k = &key;
            ShortcutActions().Register(name, {[k] { return *k; }, [k](const QKeySequence& s) { *k = s; }, {}});
        }
    }
    QString stored(const QString& value) const
    {
        const auto v = store().value(key(u"SHORTCUT"_s), value);
        // The marker keeps an absent value apart from one stored as an empty string.
        return v ? std::get<QString>(*v) : u"<missing>"_s;
    }

    std::map<QString, QKeySequence> keys;
};

TEST_F(ShortcutStepTest, NothingStoredKeepsTheBuiltInKeys)
{
    LoadOptions();
    EXPECT_EQ(keys[u"actEditCopy"_s], QKeySequence(u"Ctrl+C"_s));
    EXPECT_EQ(keys[u"actDelete"_s], QKeySequence(u"Del"_s));
    SaveOptions();
    // Every name gets a value, even when its action has no key: DBCommit is written with the
    // removal mark. The value for actDelete is called ObjectDelete.
    EXPECT_EQ(store().valueNames(key(u"SHORTCUT"_s)).size(), 80);
    EXPECT_EQ(stored(u"EditCopy"_s), u"Ctrl+C"_s);
    EXPECT_EQ(stored(u"ObjectDelete"_s), u"Del"_s);
    EXPECT_EQ(stored(u"DBCommit"_s), kNoShortcutText);
}

TEST_F(ShortcutStepTest, ChangedAndRemovedKeysSurviveARestart)
{
    LoadOptions();
    // The save must write the removal mark for this one; an absent value would let the built-in
    // Ctrl+C return at the next load.
    keys[u"actEditCopy"_s] = QKeySequence();                            // removed
    keys[u"actDelete"_s] = QKeySequence(Qt::CTRL | Qt::Key_D);            // changed
    keys[u"actEditJumpDefine"_s] = QKeySequence(Qt::CTRL | Qt::Key_O);   // given one
    SaveOptions();
    restart();
    registerAll();   // the built-in keys again, as a new main window has them
    LoadOptions();
    EXPECT_EQ(keys[u"actEditCopy"_s], QKeySequence());
    EXPECT_EQ(keys[u"actDelete"_s], QKeySequence(Qt::CTRL | Qt::Key_D));
    EXPECT_EQ(keys[u"actEditJumpDefine"_s], QKeySequence(Qt::CTRL | Qt::Key_O));
}

TEST_F(ShortcutStepTest, GarbageGivesNoKeyAndUnregisteredValuesStayAsStored)
{
    // Unreadable text clears the built-in key, whereas the empty text in the next value leaves Del
    // in place.
    store().setValue(key(u"SHORTCUT"_s), u"EditCopy"_s, u"Strg+Q+"_s);
    store().setValue(key(u"SHORTCUT"_s), u"ObjectDelete"_s, QString());   // empty reads as missing
    store().setValue(key(u"SHORTCUT"_s), u"AdminJob"_s, u"Alt+J"_s);
    ShortcutActions().Unregister(u"actAdminJob"_s);
    LoadOptions();
    EXPECT_EQ(keys[u"actEditCopy"_s], QKeySequence());
    EXPECT_EQ(keys[u"actDelete"_s], QKeySequence(u"Del"_s));
    // The save can't see this F9 because the action was unregistered, so the stored Alt+J has to
    // survive.
    keys[u"actAdminJob"_s] = QKeySequence(u"F9"_s);   // no longer reachable
    SaveOptions();
    EXPECT_EQ(stored(u"AdminJob"_s), u"Alt+J"_s);
    EXPECT_EQ(stored(u"EditCopy"_s), kNoShortcutText);
}

TEST_F(ShortcutStepTest, ADestroyedActionCountsAsUnregistered)
{
    auto action = std::make_unique<QAction>();
    action->setObjectName(u"actViewSQL"_s);
    action->setShortcut(QKeySequence(u"F11"_s));
    // Registers under the object name, which must be set by then. It takes the place of the
    // closure that SetUp registered for actViewSQL.
    ShortcutActions().Register(action.get());
    store().setValue(key(u"SHORTCUT"_s), u"ViewSQL"_s, u"Ctrl+F11"_s);
    LoadOptions();
    EXPECT_EQ(action->shortcut(), QKeySequence(u"Ctrl+F11"_s));
    // Destroying the action must also end its registration, or the save below would use a dangling
    // pointer. The stored Ctrl+F11 then stays untouched.
    action.reset();
    EXPECT_EQ(ShortcutActions().Find(u"actViewSQL"_s), nullptr);
    SaveOptions();
    EXPECT_EQ(stored(u"ViewSQL"_s), u"Ctrl+F11"_s);
}

} // namespace

} // namespace qvsub_shortcut_test
