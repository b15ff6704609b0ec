// The main window holds the program's page recorder and is the window printing belongs to.
#include "controls/qvprinter.h"
#include "core/qvsub.h"
#include "shell/fmain.h"
#include "support/qvtest.h"

namespace fmain_print_test {

namespace {

class MainWindowPrinting : public TempHomeTest {
protected:
    QvSubScope unit;
};

TEST_F(MainWindowPrinting, HoldsTheOneRecorderForAsLongAsItLives)
{
    {
        TfrmMain main;
        ASSERT_NE(main.prtData(), nullptr);
        EXPECT_EQ(&PrintRecorder(), main.prtData());
        EXPECT_EQ(PrintHostWindow(), &main);
        EXPECT_EQ(main.prtData()->parent(), &main);
    }
    EXPECT_EQ(PrintHostWindow(), nullptr);
    EXPECT_THROW((void)PrintRecorder(), std::logic_error);
}

}   // namespace

} // namespace fmain_print_test
