#include "core/widgets/qvsub_run.h"

#include "core/widgets/qvsub_cancel.h"
#include "platform/text/textdecoder.h"

#include <QEventLoop>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// A program asked to end gets this long to do it before it is killed.
constexpr int kTerminateGraceMs = 3000;
constexpr int kPipeBytes = 256 * 1024;

// One output channel: its bytes become lines. Each channel keeps its own unfinished
// character and line, so text of the other channel never lands inside them.
class LineRelay {
public:
    LineRelay(QProcess& process, QProcess::ProcessChannel channel, const QByteArray& charset,
              ITextSink& sink)
        : m_process(process), m_channel(channel), m_decoder(charset), m_sink(sink)
    {
    }

    // Takes everything the channel holds. The bytes are copied into a buffer kept for the
    // whole run rather than taken as a new array each time: the process's own buffer is
    // then reused too, so a long output costs no allocation (and no page faults) per read.
    void readAvailable()
    {
        // Lines are views of m_text; a sink that lets events run must not have it changed
        // under them, so bytes that arrive meanwhile wait for the outer call's next turn.
        if (m_reading)
            return;
        m_reading = true;
        for (;;) {
            m_process.setReadChannel(m_channel);   // a sink's events may have switched it
            const qint64 available = m_process.bytesAvailable();
            if (available <= 0)
                break;
            if (m_bytes.capacity() < available)
                m_bytes.reserve(std::max(available, 2 * m_bytes.capacity()));
            m_bytes.resize(available);
            const qint64 got = m_process.read(m_bytes.data(), available);
            if (got <= 0)
                break;
            feed(QByteArrayView(m_bytes.constData(), got));
        }
        m_reading = false;
    }

    void finish()
    {
        m_text += m_decoder.finish();
        m_reading = true;   // the last line is a view of m_text too
        if (!m_text.isEmpty())
            emitLine(m_text);
        m_text.truncate(0);
        m_reading = false;
    }

private:
    void feed(QByteArrayView bytes)
    {
        // m_text holds the unfinished line (no line feed in it) and then the new text; lines
        // are handed on as views of it and only the new unfinished line stays, moved to the
        // front, so the string's storage serves the whole run.
        const qsizetype scanned = m_text.size();
        m_decoder.decodeAppend(bytes, m_text);
        const QStringView view(m_text);
        const char16_t* units = view.utf16();
        const qsizetype size = view.size();
        qsizetype start = 0;
        qsizetype at = scanned;
#if defined(__SSE2__)
        // One pass over the text for all its line feeds, eight units at a time: most lines are
        // short, and a search started afresh for each costs more than the search itself.
        const __m128i lf = _mm_set1_epi16(u'\n');
        for (; at + 8 <= size; at += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
            for (unsigned hits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, lf))); hits; hits &= hits - 1) {
                const qsizetype end = at + __builtin_ctz(hits) / 2;
                hits &= hits - 1;   // each unit sets two bits
                emitLine(view.sliced(start, end - start));
                start = end + 1;
            }
        }
#endif
        for (; at < size; ++at) {
            if (units[at] == u'\n') {
                emitLine(view.sliced(start, at - start));
                start = at + 1;
            }
        }
        if (start > 0) {
            const qsizetype rest = m_text.size() - start;
            char16_t* data = reinterpret_cast<char16_t*>(m_text.data());
            std::copy(data + start, data + start + rest, data);
            m_text.truncate(rest);
        }
    }

    void emitLine(QStringView line)
    {
        if (line.endsWith(u'\r'))
            line.chop(1);
        m_sink.appendLine(line);
    }

    QProcess& m_process;
    const QProcess::ProcessChannel m_channel;
    TextDecoder m_decoder;
    ITextSink& m_sink;
    QByteArray m_bytes;
    QString m_text;
    bool m_reading = false;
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
    return RunCommand(program, arguments, sink, charset, RunCommandOptions());
}

bool RunCommand(const QString& program, const QStringList& arguments, ITextSink& sink, const QByteArray& charset,
                const RunCommandOptions& options)
{
    if (options.exitCode)
        *options.exitCode = -1;
    if (options.cancelled)
        *options.cancelled = false;
    const QByteArray encoding = charset.isEmpty() ? TextDecoder::localeCharset() : charset;
    const CancelScope busy;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const bool feedInput = !options.standardInput.isEmpty();
    if (!feedInput)
        process.setStandardInputFile(QProcess::nullDevice());
    // Pipes four times the usual size: the program writes on while a read's lines are
    // decoded and shown, instead of stopping every 64 KiB until the next read.
    process.setChildProcessModifier([] {
        fcntl(STDOUT_FILENO, F_SETPIPE_SZ, kPipeBytes);
        fcntl(STDERR_FILENO, F_SETPIPE_SZ, kPipeBytes);
    });
    LineRelay out(process, QProcess::StandardOutput, encoding, sink);
    LineRelay err(process, QProcess::StandardError, encoding, options.errorSink ? *options.errorSink : sink);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] { out.readAvailable(); });
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, [&] { err.readAvailable(); });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    process.start(program, arguments, feedInput ? QIODevice::ReadWrite : QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return false;
    if (feedInput) {
        // Small enough for the pipe (a password, a line): written at once, then closed so the
        // program sees its end.
        process.write(options.standardInput);
        process.closeWriteChannel();
    }
    if (process.state() != QProcess::NotRunning) {
        QTimer killer;
        killer.setSingleShot(true);
        QObject::connect(&killer, &QTimer::timeout, &process, &QProcess::kill);
        runBusyLoop(loop, [&] {
            if (killer.isActive())
                return;
            if (options.cancelled)
                *options.cancelled = true;
            process.terminate();
            killer.start(kTerminateGraceMs);
        });
    }
    // What the pipes still hold when the program has ended, and a last line without its end.
    out.readAvailable();
    err.readAvailable();
    out.finish();
    err.finish();
    if (options.exitCode && process.exitStatus() == QProcess::NormalExit)
        *options.exitCode = process.exitCode();
    return true;
}
