// The command runner against real small programs: line splitting, both channels, decoding of
// characters split between writes, arguments, a program that cannot start, a busy wait that
// keeps timers running and swallows input, and Esc.
#include "core/widgets/qvsub_run.h"

#include "support/qvtest.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

namespace qvsub_run_test {

using namespace Qt::StringLiterals;

namespace {

class RecordingSink final : public ITextSink {
public:
    void appendLine(QStringView line) override { lines << line.toString(); }
    QStringList lines;
};

// Runs a python3 program given as text.
QStringList runPython(const QString& code, const QByteArray& charset = QByteArray(), bool* started = nullptr)
{
    RecordingSink sink;
    const bool ok = RunCommand(u"python3"_s, {u"-c"_s, code}, sink, charset);
    if (started)
        *started = ok;
    else
        EXPECT_TRUE(ok);
    return sink.lines;
}

const QString kWriter = uR"(import os, sys, time
def out(b): os.write(1, b); time.sleep(0.15)
def err(b): os.write(2, b); time.sleep(0.15)
)"_s;

} // namespace

TEST(RunCommand, TwoCrLfLinesGiveTwoLinesWithTheCaretAtTheSecond)
{
    QPlainTextEdit edit;
    PlainTextSink sink(edit);
    ASSERT_TRUE(RunCommand(u"printf"_s, {u"first\\r\\nsecond\\r\\n"_s}, sink));
    EXPECT_EQ(edit.toPlainText(), u"first\nsecond"_s);
    EXPECT_EQ(edit.textCursor().blockNumber(), 1);
    EXPECT_EQ(edit.textCursor().positionInBlock(), 0);

    // Empty lines, and line ends close together and far apart in the text.
    RecordingSink lines;
    ASSERT_TRUE(RunCommand(u"printf"_s, {u"\\n\\na\\n\\r\\nbc\\ndef\\r\\n%s\\n\\n"_s, QString(70, u'x')}, lines));
    EXPECT_EQ(lines.lines, (QStringList{{}, {}, u"a"_s, {}, u"bc"_s, u"def"_s, QString(70, u'x'), {}}));
}

TEST(RunCommand, BothChannelsInterleaveAndNothingIsLostAtExit)
{
    EXPECT_EQ(runPython(kWriter + uR"(out(b"out 1\r\nout "); err(b"err 1\n"); out(b"2\n"); err(b"err 2\r\n"); out(b"last without end"))"_s),
              (QStringList{u"out 1"_s, u"err 1"_s, u"out 2"_s, u"err 2"_s, u"last without end"_s}));

    // A program that writes much and ends at once: every line of both channels arrives, each
    // channel in its order, and the partial lines of both are shown.
    const QStringList lines = runPython(uR"(import sys
sys.stdout.write("".join("o%d\n" % i for i in range(100000)) + "o-end")
sys.stderr.write("".join("e%d\r\n" % i for i in range(50000)) + "e-end"))"_s);
    ASSERT_EQ(lines.size(), 150002);
    QStringList out;
    QStringList err;
    for (const QString& l : lines)
        (l.startsWith(u'o') ? out : err) << l;
    ASSERT_EQ(out.size(), 100001);
    EXPECT_EQ(out[99999], u"o99999"_s);
    EXPECT_EQ(out.last(), u"o-end"_s);
    EXPECT_EQ(err[49999], u"e49999"_s);
    EXPECT_EQ(err.last(), u"e-end"_s);
}

TEST(RunCommand, AnErrorSinkTakesStandardErrorApart)
{
    RecordingSink out;
    RecordingSink err;
    RunCommandOptions options;
    options.errorSink = &err;
    ASSERT_TRUE(RunCommand(u"python3"_s, {u"-c"_s, kWriter + uR"(out(b"o1\n"); err(b"e1\n"); out(b"o2"); err(b"e2"))"_s},
                           out, QByteArray(), options));
    EXPECT_EQ(out.lines, (QStringList{u"o1"_s, u"o2"_s}));
    EXPECT_EQ(err.lines, (QStringList{u"e1"_s, u"e2"_s}));
}

// A sink that lets events run while it shows a line (as a view that repaints may): output
// that arrives meanwhile waits its turn, so no line is cut, lost or doubled.
TEST(RunCommand, ASinkThatRunsEventsGetsEveryLineWhole)
{
    class EventfulSink final : public ITextSink {
    public:
        void appendLine(QStringView line) override
        {
            lines << line.toString();
            QCoreApplication::processEvents();
        }
        QStringList lines;
    } sink;
    ASSERT_TRUE(RunCommand(u"python3"_s, {u"-c"_s, uR"(import os
for k in range(200):
    os.write(1, "".join("o%d 日本語\n" % (k * 50 + i) for i in range(50)).encode())
    os.write(2, "".join("e%d データ\r\n" % (k * 50 + i) for i in range(50)).encode()))"_s},
                           sink, "UTF-8"));
    QStringList out;
    QStringList err;
    for (const QString& l : sink.lines)
        (l.startsWith(u'o') ? out : err) << l;
    ASSERT_EQ(out.size(), 10000);
    ASSERT_EQ(err.size(), 10000);
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(out[i], u"o%1 日本語"_s.arg(i));
        ASSERT_EQ(err[i], u"e%1 データ"_s.arg(i));
    }
}

TEST(RunCommand, CharactersSplitBetweenWritesArriveWhole)
{
    // "あい" in UTF-8 cut inside both characters; a four-byte character cut after its lead.
    EXPECT_EQ(runPython(kWriter + uR"(out(b"\xe3\x81"); out(b"\x82\xe3"); out(b"\x81\x84\xf0"); out(b"\x9f\x98\x80\n"))"_s,
                        "UTF-8"),
              QStringList{u"あい😀"_s});
    // "表" in CP932 is 0x95 0x5C: its second byte alone would read as a backslash.
    EXPECT_EQ(runPython(kWriter + uR"(out(b"\x95"); out(b"\x5c\x83"); out(b"\x65\x83\x58\x83\x67\r\n"); err(b"\x8c\xeb"))"_s,
                        "CP932"),
              (QStringList{u"表テスト"_s, u"誤"_s}));
    // A character the program never finishes is marked, not dropped with its line.
    EXPECT_EQ(runPython(uR"(import os; os.write(1, b"ab\xe3\x81"))"_s, "UTF-8"), QStringList{u"ab\uFFFD"_s});
}

TEST(RunCommand, ArgumentsTravelAsAListAndTheExitCodeIsLeftToTheCaller)
{
    const QString hostile = uR"(a b "c" 'd'; echo $HOME `id` | x > y)"_s;
    RecordingSink sink;
    ASSERT_TRUE(RunCommand(u"python3"_s,
                           {u"-c"_s, u"import sys; print(len(sys.argv) - 1); print(sys.argv[1]); sys.exit(3)"_s, hostile},
                           sink, "UTF-8"));
    EXPECT_EQ(sink.lines, (QStringList{u"1"_s, hostile}));

    RecordingSink none;
    EXPECT_FALSE(RunCommand(u"/nonexistent/program"_s, {}, none));
    EXPECT_FALSE(RunCommand(u"no-such-program-anywhere"_s, {u"x"_s}, none));
    EXPECT_TRUE(none.lines.isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(RunCommand, TimersRunAndInputIsSwallowedWhileTheProgramRuns)
{
    QLineEdit edit;
    edit.show();
    int ticks = 0;
    bool waitCursor = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 2) {
            waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            QTest::keyClicks(&edit, u"typed"_s);
        }
    });
    timer.start(50);
    RecordingSink sink;
    ASSERT_TRUE(RunCommand(u"sleep"_s, {u"2"_s}, sink));
    EXPECT_GT(ticks, 2);
    EXPECT_TRUE(waitCursor);
    EXPECT_EQ(edit.text(), QString());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(RunCommand, EscEndsTheProgramAndKeepsItsOutput)
{
    QLineEdit edit;
    edit.show();
    // The user presses Esc once the program has shown that it runs.
    class EscAfterFirstLine final : public ITextSink {
    public:
        explicit EscAfterFirstLine(QWidget& target) : m_target(target) {}
        void appendLine(QStringView line) override
        {
            lines << line.toString();
            QTimer::singleShot(0, &m_target, [this] { QTest::keyClick(&m_target, Qt::Key_Escape); });
        }
        QStringList lines;

    private:
        QWidget& m_target;
    } sink(edit);
    int exitCode = 0;
    bool cancelled = false;
    ASSERT_TRUE(RunCommand(u"python3"_s, {u"-c"_s, u"import sys, time; print('started', flush=True); time.sleep(60)"_s},
                           sink, QByteArray(), {QByteArray(), &exitCode, &cancelled}));
    EXPECT_EQ(sink.lines, QStringList{u"started"_s});
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(exitCode, -1) << "an ended program has no exit code of its own";
}

TEST(RunCommand, StandardInputIsFedAndClosedAndTheExitCodeRead)
{
    RecordingSink sink;
    int exitCode = -1;
    bool cancelled = true;
    ASSERT_TRUE(RunCommand(u"python3"_s,
                           {u"-c"_s, u"import sys; data = sys.stdin.read(); print(repr(data)); sys.exit(3)"_s}, sink,
                           QByteArray(), {"secret\n", &exitCode, &cancelled}));
    EXPECT_EQ(sink.lines, QStringList{u"'secret\\n'"_s}) << "all of it, then the end of input";
    EXPECT_EQ(exitCode, 3);
    EXPECT_FALSE(cancelled);

    ASSERT_TRUE(RunCommand(u"python3"_s, {u"-c"_s, u"import sys; print(len(sys.stdin.read()))"_s}, sink, QByteArray(),
                           {QByteArray(), &exitCode, nullptr}));
    EXPECT_EQ(sink.lines.last(), u"0"_s) << "no input: the null device";
    EXPECT_EQ(exitCode, 0);
}

} // namespace qvsub_run_test
