// A bulk-copy tool's output into the window's result log: a fake tool prints 100,000 lines
// (as bcp prints a line per batch of rows, and freebcp per row with some switches), shown in
// a plain text log in blocks, against the same run into a sink that drops every line. Prints
// both times and their ratio (goal: the log keeps at least half the speed, ratio >= 0.5).
#include "bench_env.h"
#include "datatools/floader_run.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString kTool = u"import sys\n"
                      u"w = sys.stdout.write\n"
                      u"for i in range(100000):\n"
                      u"    w('1000 rows sent to SQL Server. Total sent: %d\\n' % (i * 1000))\n"
                      u"w('100000000 rows copied.\\n')\n"_s;

class DroppingSink final : public ITextSink {
public:
    void appendLine(QStringView) override { ++lines; }
    long long lines = 0;
};

double runInto(ITextSink& sink)
{
    QElapsedTimer t;
    t.start();
    RunCommand(u"python3"_s, {u"-c"_s, kTool}, sink);
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    useProgramEnvironment();
    QApplication app(argc, argv);
    double bestEmpty = 1e9;
    double bestLog = 1e9;
    int shown = 0;
    for (int round = 0; round < 3; ++round) {
        DroppingSink empty;
        bestEmpty = std::min(bestEmpty, runInto(empty));
        QPlainTextEdit edit;
        edit.resize(800, 400);
        edit.show();
        PlainTextBcpLog log(edit);
        QElapsedTimer t;
        t.start();
        RunCommand(u"python3"_s, {u"-c"_s, kTool}, log);
        log.flush();
        bestLog = std::min(bestLog, t.nsecsElapsed() / 1e9);
        shown = edit.document()->blockCount();
    }
    std::printf("empty sink:  %.0f ms\nresult log:  %.0f ms (%d lines)\nratio:       %.2f (goal >= 0.50)\n",
                bestEmpty * 1e3, bestLog * 1e3, shown, bestEmpty / bestLog);
    return shown >= 100001 ? 0 : 1;
}
