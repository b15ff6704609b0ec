// The size the data tools' windows keep under GUI (the generator's "GUI\DATAGENERATE"),
// through the helper every server-level window shares.
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "shell/fobject_fakes_test.h"
#include "shell/qvforms.h"
#include "sqleditor/windowsize.h"

#include <QMdiSubWindow>

namespace datatools_windowsize_test {

using namespace Qt::StringLiterals;

namespace {

const QString kKey = u"GUI\\DATAGENERATE"_s;

class ToolWindow final : public TqvForm {
public:
    explicit ToolWindow(TfrmMain& main) : TqvForm(main) { FormCreate(); }
};

class WindowSize : public WindowTest {
protected:
    // Gives -1 for a value the key lacks, which no window side can equal. The key is closed again
    // before returning, so two calls in a row each open it afresh.
    int stored(const QString& name) const
    {
        EXPECT_TRUE(Registry->OpenKeyReadOnly(RegistryPath(kKey)));
        const int value = Registry->GetInteger(name, -1);
        Registry->CloseKey();
        return value;
    }
};

} // namespace

TEST_F(WindowSize, NormalSizeIsStoredAndRestored)
{
    ToolWindow first(*main);
    first.resize(640, 480);
    SaveNormalWindowSize(first, kKey);
    EXPECT_EQ(stored(u"Width"_s), 640);
    EXPECT_EQ(stored(u"Height"_s), 480);

    ToolWindow second(*main);
    // Starts at a different size from the first window, so 640 x 480 after the load can only have
    // come from the stored values.
    second.resize(300, 200);
    EXPECT_EQ(LoadNormalWindowSize(second, kKey), QSize(640, 480));
    EXPECT_EQ(second.size(), QSize(640, 480));
}

TEST_F(WindowSize, AMissingValueKeepsThatSideAndAMissingKeyEverything)
{
    ToolWindow w(*main);
    w.resize(300, 200);
    // With no key stored, the result is an invalid QSize and the window stays at 300 x 200. This
    // needs a registry in which the key does not exist yet.
    EXPECT_FALSE(LoadNormalWindowSize(w, kKey).isValid());
    EXPECT_EQ(w.size(), QSize(300, 200));

    // Only Width is written: 500 comes from the registry, while the height stays at the window's
    // own 200, and the returned size combines the two.
    ASSERT_TRUE(Registry->OpenKey(RegistryPath(kKey), true));
    Registry->WriteInteger(u"Width"_s, 500);
    Registry->CloseKey();
    EXPECT_EQ(LoadNormalWindowSize(w, kKey), QSize(500, 200));
}

TEST_F(WindowSize, AMaximisedWindowStoresNothing)
{
    auto* w = new ToolWindow(*main);
    w->ShowChild();
    w->resize(400, 300);
    // The maximised state is set on the MDI subwindow around the form, not on the form itself.
    w->subWindow()->showMaximized();
    SaveNormalWindowSize(*w, kKey);
    // The key itself must be absent, not just its values.
    EXPECT_FALSE(Registry->OpenKeyReadOnly(RegistryPath(kKey))) << "no size of the whole area";
}

} // namespace datatools_windowsize_test
