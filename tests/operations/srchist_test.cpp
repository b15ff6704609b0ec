// The source history installed in the program, driven by the index window's compile on the
// scripted session: the before and after images land in their folders, and a before image
// that cannot be written stops the compile before anything runs.
#include "controls/qvstdctl.h"
#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "objects/schema/findex.h"
#include "objects/schema/schemawindow_test.h"
#include "operations/srchist.h"
#include "platform/text/textcodec.h"
#include "shell/fddlexec.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "support/msgboxrecorder.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace srchist_test {

using namespace Qt::StringLiterals;

namespace {

// Both JSON files go into one logonFixtureWith() call; SetUp gives the result to the connection
// behind the object window.
QJsonObject indexFixture()
{
    return logonFixtureWith({testDataDir() + u"/objects/common/fixtures/index.json"_s,
                             testDataDir() + u"/objects/schema/fixtures/index-ddl.json"_s});
}

// Ends the log window once its run is over.
void closeLogWhenDone(int triesLeft = 100000)
{
    // A zero timeout runs the check from the event loop, so the first one has to be queued before
    // the compile starts. A check that finds no log window, or a run still going, queues the next
    // with one try fewer. At zero tries nothing more is queued, so the polling ends even if no log
    // ever finishes.
    QTimer::singleShot(0, [=] {
        TfrmDDLExec* log = TfrmDDLExec::Current();
        if (log && log->FEndProc())
            log->btnCancel()->click();
        else if (triesLeft > 0)
            closeLogWhenDone(triesLeft - 1);
    });
}

// Gives each test an object window on a scripted connection, with both images switched on and sent
// to two temporary folders of its own. Option is global state, so it is copied before the changes
// and put back in TearDown.
class HistoryWindow : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        m_option = Option;
        InstallIndexWindow();
        InstallSourceHistory(*main);
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                   std::make_unique<FixtureConnection>(indexFixture(), script));
        // These settings come after the copy in m_option, otherwise TearDown would restore the
        // test's values. The folder names end in a slash, and the images are looked for below them
        // as dbo/INDEX/IX_Recent.SQL.
        Option.SaveBeforeSrc = true;
        Option.SaveAfterSrc = true;
        Option.SaveBeforeSrcDir = before.path() + u'/';
        Option.SaveAfterSrcDir = after.path() + u'/';
        Option.SaveBeforeSrcHead = true;
        Option.SaveAfterSrcHead = true;
    }
    void TearDown() override
    {
        TSourceHistoryWriter::SetFileChooser({});
        Option = m_option;
        WindowTest::TearDown();
    }
    // Collects the statements that name the index, starting at call number `from`. A test notes
    // the call count first and passes it here, which leaves out what was sent while the windows
    // loaded.
    QStringList ddlSent(std::size_t from) const
    {
        QStringList sent;
        for (std::size_t i = from; i < script->calls().size(); ++i) {
            if (script->calls()[i].sql.contains(u"INDEX [IX_Recent]"_s))
                sent << script->calls()[i].sql;
        }
        return sent;
    }

    TfrmObject* owner = nullptr;
    // Null until the FixtureConnection constructor sets it through its second argument in SetUp,
    // so it can't be read before that.
    ScriptedBackEnd* script = nullptr;
    QTemporaryDir before;
    QTemporaryDir after;

private:
    TqvOption m_option;
};

} // namespace

TEST_F(HistoryWindow, CompilingAChangedIndexLeavesABeforeAndAnAfterImage)
{
    TfrmIndex* w = TfrmIndex::Create(*owner, u"Sales"_s, u"dbo"_s, u"IX_Recent"_s, omDefine, u"Orders"_s);
    ASSERT_NE(w, nullptr);
    w->txtFillFactorPercent->setText(u"70"_s);
    // trigger() returns with the compile finished, as the Modified() check right after it relies
    // on, so the closer must already be waiting.
    closeLogWhenDone();
    w->actCompile->trigger();
    EXPECT_FALSE(w->Modified());

    const QString beforeFile = before.path() + u"/dbo/INDEX/IX_Recent.SQL"_s;
    const QString afterFile = after.path() + u"/dbo/INDEX/IX_Recent.SQL"_s;
    ASSERT_TRUE(QFile::exists(beforeFile));
    ASSERT_TRUE(QFile::exists(afterFile));
    const QString beforeText = readTextFile(beforeFile, OptionEncoding());
    const QString afterText = readTextFile(afterFile, OptionEncoding());
    // The heading lines are there because SetUp turns on SaveBeforeSrcHead and SaveAfterSrcHead.
    // They tell the two images apart, as both contain the CREATE statement.
    EXPECT_TRUE(beforeText.contains(u" 変更前ソース\r\n"_s)) << beforeText.toStdString();
    EXPECT_TRUE(afterText.contains(u" 変更後ソース\r\n"_s)) << afterText.toStdString();
    EXPECT_TRUE(beforeText.contains(u"CREATE UNIQUE INDEX [IX_Recent]"_s)) << beforeText.toStdString();
    EXPECT_TRUE(afterText.contains(u"CREATE UNIQUE INDEX [IX_Recent]"_s)) << afterText.toStdString();
}

TEST_F(HistoryWindow, ABeforeImageThatCannotBeWrittenStopsTheCompileWithTheError)
{
    // A plain file named dbo takes the place of the schema folder, so dbo/INDEX can't be created
    // below it.
    QFile blocker(before.path() + u"/dbo"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TfrmIndex* w = TfrmIndex::Create(*owner, u"Sales"_s, u"dbo"_s, u"IX_Recent"_s, omDefine, u"Orders"_s);
    ASSERT_NE(w, nullptr);
    const std::size_t from = script->calls().size();
    w->txtFillFactorPercent->setText(u"70"_s);
    // The recorder has to exist while the compile runs. No log closer is queued here, because the
    // compile is expected to stop before there is a run to log.
    const MsgBoxRecorder boxes;
    w->actCompile->trigger();
    ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u"\n"_s).toStdString();
    EXPECT_TRUE(boxes.texts()[0].contains(u"フォルダを作成できません"_s)) << boxes.texts()[0].toStdString();
    // The stop leaves everything as it was: no index statement sent, the edit still pending in the
    // window and no after image.
    EXPECT_TRUE(ddlSent(from).isEmpty()) << ddlSent(from).join(u"\n"_s).toStdString();
    EXPECT_TRUE(w->Modified());
    EXPECT_FALSE(QFile::exists(after.path() + u"/dbo/INDEX/IX_Recent.SQL"_s));
}

} // namespace srchist_test
