/*
 * Checks a keyboard macro from recording to replay: the list that holds the keys, its text file,
 * and the editors that fill it and play it back. Keys enter the list through Add, from a file or
 * from a recording editor, and leave it through Replay into a sink, through SaveToFile, or through
 * another editor. The list's status decides whether beginning or ending a recording has an effect,
 * so many tests check it after a step. Editors share a list they do not own, which lets one replay
 * what another recorded.
 */
#include "controls/qvmemo_macro.h"

#include "controls/qvmemo.h"
#include "platform/text/textcodec.h"

#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qvmemo_macro_test {

using namespace Qt::StringLiterals;

namespace {

// The arguments follow the order of the six numbers on a line of the macro file, and the defaults
// describe a key without modifiers.
TKeyMacroData key(quint32 msg, quint16 code, qint32 data = 1, quint8 shift = 0, quint8 ctrl = 0, quint8 alt = 0)
{
    return {msg, code, data, shift, ctrl, alt};
}

class RecordingSink final : public IMacroKeySink {
public:
    std::function<bool(const TKeyMacroData&, bool)> onKey;
    std::vector<std::pair<TKeyMacroData, bool>> sent;
    bool SendMacroKey(const TKeyMacroData& k, bool plain) override
    {
        // Noted before onKey is asked, so a key that is refused or that cancels the replay is
        // counted too. Without onKey every key is reported as handled.
        sent.emplace_back(k, plain);
        return onKey ? onKey(k, plain) : true;
    }
};

TEST(MacroList, SkipsTheCharacterThatFollowsAnInputMethodCharacter)
{
    TqvMacroList list;
    list.Add(kMacroImeChar, 0x65E5, 1, 0, 0, 0);
    list.Add(kMacroImeChar, 0x672C, 1, 0, 0, 0);
    list.Add(kMacroChar, 0x65E5, 1, 0, 0, 0);
    list.Add(kMacroChar, 0x672C, 1, 0, 0, 0);
    list.Add(kMacroChar, u'a', 1, 0, 0, 0);
    // Five were added and three stay: the two plain characters that repeat the input method's are
    // dropped, and the a after them is kept.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items()[0].Msg, kMacroImeChar);
    EXPECT_EQ(list.Items()[1].Msg, kMacroImeChar);
    EXPECT_EQ(list.Items()[2], key(kMacroChar, u'a'));
    // Both repeats have arrived, so none is still awaited.
    EXPECT_EQ(list.IMECharCount(), 0);
}

TEST(MacroList, StatesFollowTheirEvents)
{
    TqvMacroList list;
    EXPECT_EQ(list.Status(), msNone);
    // Ending a recording that never began must not move the list to waiting.
    list.EndRec();
    EXPECT_EQ(list.Status(), msNone);
    list.BeginRec();
    list.Add(key(kMacroKeyDown, 'A'));
    list.BeginRec();   // ignored while recording: the keys stay
    EXPECT_EQ(list.Count(), 1);
    list.EndRec();
    EXPECT_EQ(list.Status(), msWaiting);

    RecordingSink sink;
    // The sink is called in the middle of Replay, which is where the running state can be seen.
    sink.onKey = [&](const TKeyMacroData&, bool) {
        EXPECT_EQ(list.Status(), msRunning);
        list.BeginRec();   // ignored while running
        return true;
    };
    list.Replay(sink);
    EXPECT_EQ(list.Status(), msWaiting);
    EXPECT_EQ(list.Count(), 1);

    list.BeginRec();   // waiting: a new recording empties the list
    EXPECT_EQ(list.Status(), msRecording);
    EXPECT_EQ(list.Count(), 0);
    list.EndRec();
    sink.sent.clear();
    list.Replay(sink);   // nothing to replay
    EXPECT_TRUE(sink.sent.empty());
}

TEST(MacroList, ReplayRetriesUnhandledKeysAndStopsWhenCancelled)
{
    TqvMacroList list;
    list.BeginRec();
    for (quint16 c : {u'a', u'b', u'c'})
        list.Add(key(kMacroKeyDown, c));
    list.Add(key(kMacroImeChar, 0x65E5));
    list.EndRec();

    RecordingSink sink;
    // Refuses b on its first sending and accepts it when it comes again as plain.
    sink.onKey = [](const TKeyMacroData& k, bool plain) { return plain || k.CharCode != u'b'; };
    list.Replay(sink);
    // Four keys make five sends: a, b refused, b again as plain, c, and the input method
    // character.
    ASSERT_EQ(sink.sent.size(), 5u);
    EXPECT_EQ(sink.sent[1].first.CharCode, u'b');
    EXPECT_FALSE(sink.sent[1].second);
    EXPECT_TRUE(sink.sent[2].second);   // the plain retry of b
    EXPECT_EQ(sink.sent[3].first.CharCode, u'c');

    sink.sent.clear();
    // This sink handles what it gets, so there is no retry, and the two sends counted below are a
    // and b.
    sink.onKey = [&](const TKeyMacroData& k, bool) {
        if (k.CharCode == u'b')
            list.CancelReplay();
        return true;
    };
    list.Replay(sink);
    EXPECT_EQ(sink.sent.size(), 2u);   // stops after the key that cancelled
    EXPECT_EQ(list.Status(), msWaiting);
}

TEST(MacroFile, LinesParseByTheirRules)
{
    // An expected value of nullopt means that the line is refused as a whole.
    struct Case {
        const char* why;
        QString line;
        std::optional<TKeyMacroData> expected;
    };
    // Numbers that fit 64 bits are cut to their field. 4294967296 is 2^32 and leaves 0, 65601 is
    // 65536 + 65 and leaves 65, 4294967295 becomes -1 as a signed 32-bit value, 384 leaves 128,
    // 257 leaves 1, and -1 becomes 255. 9223372036854775808 is 2^63, one more than a signed 64-bit
    // number holds, and is refused. A blank separates items outside quotes but spoils an item
    // inside them.
    const Case cases[] = {
        {"quoted", uR"("48384","65","1966081","0","0","0")"_s, key(kMacroKeyDown, 65, 1966081)},
        {"unquoted", u"48386,97,1,128,0,0"_s, key(kMacroChar, 97, 1, 128)},
        {"blanks separate", u" 48386 97, 1  0,0 , 0 "_s, key(kMacroChar, 97)},
        {"negative long parameter", uR"("48384","90","-1073741823","0","128","0")"_s,
         key(kMacroKeyDown, 90, -1073741823, 0, 128)},
        {"cut to the field widths", u"4294967296,65601,4294967295,384,257,-1"_s, key(0, 65, -1, 128, 1, 255)},
        {"sign", u"+646,26085,1,0,0,0"_s, key(kMacroImeChar, 26085)},
        {"five numbers", u"48384,65,1,0,0"_s, std::nullopt},
        {"seven numbers", u"48384,65,1,0,0,0,0"_s, std::nullopt},
        {"empty quoted item", uR"("48384","","1","0","0","0")"_s, std::nullopt},
        {"empty between commas", u"48384,,65,1,0,0"_s, std::nullopt},
        {"trailing comma", u"48384,65,1,0,0,"_s, std::nullopt},
        {"not a number", u"48384,A,1,0,0,0"_s, std::nullopt},
        {"a fraction", u"48384,65,1.5,0,0,0"_s, std::nullopt},
        {"blank inside quotes", uR"("48384"," 65","1","0","0","0")"_s, std::nullopt},
        {"beyond 64 bits", u"9223372036854775808,65,1,0,0,0"_s, std::nullopt},
        {"empty line", QString(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseMacroLine(c.line), c.expected) << c.why;
}

TEST(MacroFile, SaveNameTakesTheExtensionOfTheFilter)
{
    EXPECT_EQ(MacroSaveFileName(u"/t/x"_s, 0), u"/t/x.qvmcr"_s);
    EXPECT_EQ(MacroSaveFileName(u"/t/x"_s, 1), u"/t/x.txt"_s);
    // An index that names no filter falls back to the extension of the first one.
    EXPECT_EQ(MacroSaveFileName(u"/t/x"_s, -1), u"/t/x.qvmcr"_s);
    // A name that already ends in .sql or .QVMCR is kept, whatever the filter says. The ending
    // .abc is not accepted as one, so the filter's extension is added behind it.
    EXPECT_EQ(MacroSaveFileName(u"/t/x.sql"_s, 0), u"/t/x.sql"_s);
    EXPECT_EQ(MacroSaveFileName(u"/t/x.QVMCR"_s, 1), u"/t/x.QVMCR"_s);
    EXPECT_EQ(MacroSaveFileName(u"/t/x.abc"_s, 1), u"/t/x.abc.txt"_s);
}

class MacroFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const
    {
        // The file is flushed and closed when f goes out of scope, so the caller can load it right
        // away.
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read(const QString& p)
    {
        QFile f(p);
        // A file that cannot be opened reads as empty, which the comparison in the caller then
        // reports.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

TEST_F(MacroFileTest, SavesAndLoadsTheSameKeys)
{
    TqvMacroList list;
    list.BeginRec();
    list.Add(key(kMacroKeyDown, 90, -5, 0, 128, 0));
    list.Add(key(kMacroImeChar, 0x65E5));
    EXPECT_EQ(list.Status(), msRecording);
    list.SaveToFile(path(u"m.qvmcr"_s));
    EXPECT_EQ(list.Status(), msWaiting);   // a save ends the recording
    // The file holds one quoted line for each key, in decimal and ended by CR LF; 0x65E5 is
    // written as 26085.
    EXPECT_EQ(read(path(u"m.qvmcr"_s)), "\"48384\",\"90\",\"-5\",\"0\",\"128\",\"0\"\r\n"
                                        "\"646\",\"26085\",\"1\",\"0\",\"0\",\"0\"\r\n");

    TqvMacroList loaded;
    EXPECT_TRUE(loaded.LoadFromFile(path(u"m.qvmcr"_s)));
    EXPECT_EQ(loaded.Items(), list.Items());
    EXPECT_EQ(loaded.Status(), msWaiting);

    TqvMacroList empty;
    // An empty list writes no file at all.
    empty.SaveToFile(path(u"none.qvmcr"_s));
    EXPECT_FALSE(QFile::exists(path(u"none.qvmcr"_s)));
}

TEST_F(MacroFileTest, FailedLoadsEmptyTheMacro)
{
    // The middle line has five numbers. It fails the whole load, although the lines before and
    // after it are well formed.
    write(u"bad.qvmcr"_s, "48384,65,1,0,0,0\r\n48384,65,1,0,0\r\n48384,66,1,0,0,0\r\n");
    write(u"empty.qvmcr"_s, "");
    // A byte order mark at the start is skipped, and a line may end in LF alone.
    write(u"bom.qvmcr"_s, "\xEF\xBB\xBF\"48386\",\"97\",\"1\",\"0\",\"0\",\"0\"\n");
    for (const QString& name : {u"bad.qvmcr"_s, u"empty.qvmcr"_s}) {
        TqvMacroList list;
        list.BeginRec();
        // The list holds a key before the load, so a count of 0 shows that the failure emptied it.
        list.Add(key(kMacroKeyDown, 'X'));
        list.EndRec();
        EXPECT_FALSE(list.LoadFromFile(path(name))) << name.toStdString();
        EXPECT_EQ(list.Count(), 0) << name.toStdString();
        EXPECT_EQ(list.Status(), msWaiting);
    }
    TqvMacroList list;
    EXPECT_TRUE(list.LoadFromFile(path(u"bom.qvmcr"_s)));
    EXPECT_EQ(list.Items(), std::vector{key(kMacroChar, 97)});
}

TEST_F(MacroFileTest, LoadWhileRecordingAppendsAndEndsTheRecording)
{
    write(u"m.qvmcr"_s, "48386,98,1,0,0,0\r\n");
    TqvMacroList list;
    list.BeginRec();
    list.Add(key(kMacroChar, 'a'));
    EXPECT_TRUE(list.LoadFromFile(path(u"m.qvmcr"_s)));
    // The file's 98 is b. It goes behind the a already recorded, so a load during a recording does
    // not replace those keys.
    EXPECT_EQ(list.Items(), (std::vector{key(kMacroChar, 'a'), key(kMacroChar, 'b')}));
    EXPECT_EQ(list.Status(), msWaiting);
}

TEST_F(MacroFileTest, UnreadableFileThrowsAndLeavesTheListAsTheLoadBeganIt)
{
    TqvMacroList list;
    list.BeginRec();
    list.Add(key(kMacroChar, 'a'));
    // An unreadable file throws, while a readable one with a bad line returns false. Here the
    // recording has ended but its key is kept, where a bad line would have emptied the list.
    EXPECT_THROW(list.LoadFromFile(path(u"missing.qvmcr"_s)), TextFileError);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Status(), msWaiting);
}

TEST_F(MacroFileTest, FailedSaveKeepsTheOldFile)
{
    write(u"m.qvmcr"_s, "old");
    TqvMacroList list;
    list.Add(key(kMacroChar, 'a'));
    // The folder loses its write permission, not the file. On Unix the old file could still be
    // opened for writing, but no new file can be created beside it.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Root ignores permission bits. If the probe can be created, the failure cannot be provoked,
    // so the test is skipped.
    if (QFile f(path(u"probe"_s)); f.open(QIODevice::WriteOnly)) {
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "the folder stays writable (running as root)";
    }
    EXPECT_THROW(list.SaveToFile(path(u"m.qvmcr"_s)), TextFileError);
    // Write permission has to come back, here as on the skipping path, or the temporary folder
    // could not remove its files.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(read(path(u"m.qvmcr"_s)), "old");
    EXPECT_EQ(list.Count(), 1);
}

// Editors on their own list, typed into as a user types.
class MacroEditorTest : public ::testing::Test {
protected:
    std::unique_ptr<TqvMemo> editor()
    {
        auto memo = std::make_unique<TqvMemo>();
        // The editor gets a pointer and does not own the list. The list belongs to the fixture,
        // and the editors are locals of the tests, so it outlives them.
        memo->SetMacroList(&m_list);
        return memo;
    }
    static void commit(TqvMemo& memo, const QString& text)
    {
        // Text from an input method arrives as a commit string in one event, without key presses.
        QInputMethodEvent ev;
        ev.setCommitString(text);
        QCoreApplication::sendEvent(&memo, &ev);
    }
    TqvMacroList m_list;
};

TEST_F(MacroEditorTest, RecordsTypedKeysAndReplaysThemInAnotherEditor)
{
    auto recorder = editor();
    recorder->BeginMacroRec();
    QTest::keyClick(recorder.get(), 'a');
    QTest::keyClick(recorder.get(), 'B', Qt::ShiftModifier);
    QTest::keyClick(recorder.get(), Qt::Key_Return);
    recorder->EndMacroRec();
    // Three keys give six entries, since each is stored as a key press followed by the character
    // it typed.
    ASSERT_EQ(m_list.Count(), 6);
    const quint32 msgs[] = {kMacroKeyDown, kMacroChar, kMacroKeyDown, kMacroChar, kMacroKeyDown, kMacroChar};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m_list.Items()[size_t(i)].Msg, msgs[i]) << i;
    // The key press carries the key's code, the capital A, while the character entry carries the a
    // that was typed.
    EXPECT_EQ(m_list.Items()[0].CharCode, 'A');
    // The lower 16 bits are compared; the test makes no claim about the upper ones.
    EXPECT_EQ(m_list.Items()[0].KeyData & 0xFFFF, 1);
    EXPECT_EQ(m_list.Items()[1].CharCode, u'a');
    EXPECT_EQ(m_list.Items()[3].Shift, kMacroKeyHeld);

    auto other = editor();
    other->ExecMacro();
    // Carriage returns are removed so that the result does not depend on the editor's line ending.
    EXPECT_EQ(other->text().remove(u'\r'), u"aB\n"_s);
    EXPECT_EQ(m_list.Status(), msWaiting);
    // Replaying must not leave the editor with its repainting switched off.
    EXPECT_TRUE(other->updatesEnabled());
}

TEST_F(MacroEditorTest, RecordedCtrlZReplaysWithCtrlHeld)
{
    auto memo = editor();
    QTest::keyClicks(memo.get(), u"x"_s);
    memo->BeginMacroRec();
    QTest::keyClick(memo.get(), Qt::Key_Z, Qt::ControlModifier);
    memo->EndMacroRec();
    // The recorded key also did its work at once and undid the x.
    EXPECT_EQ(memo->text(), QString());
    ASSERT_GE(m_list.Count(), 1);
    EXPECT_EQ(m_list.Items()[0], key(kMacroKeyDown, 'Z', 1, 0, kMacroKeyHeld));

    memo->setText(u"y"_s);
    QTest::keyClick(memo.get(), Qt::Key_End);
    // This z is typed by hand and not recorded. The replay has to undo it with no key physically
    // held, so Ctrl must come from the stored entry.
    QTest::keyClick(memo.get(), 'z');
    memo->ExecMacro();
    EXPECT_EQ(memo->text(), u"y"_s);
}

TEST_F(MacroEditorTest, InputMethodWordIsStoredAsItsCharactersAndReplayed)
{
    auto memo = editor();
    memo->BeginMacroRec();
    commit(*memo, u"日本"_s);
    commit(*memo, u"𠀋"_s);
    QTest::keyClicks(memo.get(), u"a"_s);
    memo->EndMacroRec();
    // The first commit has two characters. The second is one character outside the 16-bit range,
    // stored as its two surrogate halves, which makes four input method entries; the typed a adds
    // a key press and a character.
    ASSERT_EQ(m_list.Count(), 6);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_list.Items()[size_t(i)].Msg, kMacroImeChar) << i;
    EXPECT_EQ(m_list.Items()[0].CharCode, 0x65E5);

    auto other = editor();
    other->ExecMacro();
    // Replaying the two halves one after the other has to join them into one character again.
    EXPECT_EQ(other->text(), u"日本𠀋a"_s);
}

TEST_F(MacroEditorTest, DestroyedRecorderEndsTheRecording)
{
    auto memo = editor();
    memo->BeginMacroRec();
    QTest::keyClicks(memo.get(), u"a"_s);
    // The editor is destroyed while it records. The list must not go on waiting for it, and the
    // two entries of a are kept.
    memo.reset();
    EXPECT_EQ(m_list.Status(), msWaiting);
    EXPECT_EQ(m_list.Count(), 2);

    TqvMemo unattached;   // no list: the macro operations do nothing
    unattached.BeginMacroRec();
    // With no list attached the call returns false without throwing, unlike a list asked to load a
    // file that does not exist.
    EXPECT_FALSE(unattached.LoadMacroFile(u"/nonexistent"_s));
    EXPECT_EQ(m_list.Status(), msWaiting);
}

} // namespace

} // namespace qvmemo_macro_test
