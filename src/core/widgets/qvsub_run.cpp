#include "core/widgets/qvsub_run.h"

#include "core/widgets/qvsub_cancel.h"
#include "platform/text/textdecoder.h"

#include <QEventLoop>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// A program asked to end gets this long to do it before it is killed.
constexpr int kTerminateGraceMs = 3000;

// One output channel: its bytes become lines. Each channel keeps its own unfinished
// character and line, so text of the other channel never lands inside them.
class LineRelay {
public:
    LineRelay(const QByteArray& charset, ITextSink& sink) : m_decoder(charset), m_sink(sink) {}

    void feed(const QByteArray& bytes)
    {
        if (bytes.isEmpty())
            return;
        // Lines are handed on as views of the decoded piece; only the unfinished line at its
        // end is kept, so each character is copied once however long the output is.
        const QString text = m_decoder.decode(bytes);
        const QStringView view(text);
        qsizetype start = 0;
        qsizetype lf = view.indexOf(u'\n');
        if (lf >= 0 && !m_pending.isEmpty()) {
            m_pending += view.first(lf);
            emitLine(m_pending);
            m_pending.clear();
            start = lf + 1;
            lf = view.indexOf(u'\n', start);
        }
        for (; lf >= 0; lf = view.indexOf(u'\n', start)) {
            emitLine(view.sliced(start, lf - start));
            start = lf + 1;
        }
        m_pending += view.sliced(start);
    }

    void finish()
    {
        m_pending += m_decoder.finish();
        if (!m_pending.isEmpty())
            emitLine(m_pending);
        m_pending.clear();
    }

private:
    void emitLine(QStringView line)
    {
        if (line.endsWith(u'\r'))
            line.chop(1);
        m_sink.appendLine(line);
    }

    TextDecoder m_decoder;
    ITextSink& m_sink;
    QString m_pending;
};

} // namespace

void PlainTextSink::appendLine(QStringView line)
{
    m_edit.appendPlainText(line.toString());
    QTextCursor caret(m_edit.document()->lastBlock());
    caret.movePosition(QTextCursor::StartOfBlock);
    m_edit.setTextCursor(caret);
}

bool RunCommand(const QString& program, const QStringList& arguments, ITextSink& sink,
                const QByteArray& charset)
{
    const QByteArray encoding = charset.isEmpty() ? TextDecoder::localeCharset() : charset;
    const CancelScope busy;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    LineRelay out(encoding, sink);
    LineRelay err(encoding, sink);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop,
                     [&] { out.feed(process.readAllStandardOutput()); });
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop,
                     [&] { err.feed(process.readAllStandardError()); });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return false;
    if (process.state() != QProcess::NotRunning) {
        QTimer killer;
        killer.setSingleShot(true);
        QObject::connect(&killer, &QTimer::timeout, &process, &QProcess::kill);
        runBusyLoop(loop, [&] {
            if (killer.isActive())
                return;
            process.terminate();
            killer.start(kTerminateGraceMs);
        });
    }
    // What the pipes still hold when the program has ended, and a last line without its end.
    out.feed(process.readAllStandardOutput());
    err.feed(process.readAllStandardError());
    out.finish();
    err.finish();
    return true;
}
