// Relaying a child's output line by line against a plain read of the same output: a child
// (cat) writes 100 MB of mixed ASCII and Japanese lines, so multibyte characters are split
// across pipe reads. Prints both rates, their ratio (goal: at least 0.8) and "sha256 ok"
// when the relayed lines equal the child's output with line ends normalised.
#include "bench_env.h"
#include "core/widgets/qvsub_run.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kTotalBytes = 100LL * 1024 * 1024;

QByteArray sampleBlock()
{
    QByteArray block;
    for (int i = 0; block.size() < 1024 * 1024; ++i) {
        QByteArray line = "row " + QByteArray::number(i) + ": ";
        for (int k = 0; k < i % 7 + 1; ++k)
            line += u"日本語のテキスト"_s.toUtf8() + " ABC " + QByteArray::number(i * k) + " データ";
        line += i % 3 ? "\r\n" : "\n";
        block += line;
    }
    return block;
}

QString writeSample(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(u"sample.txt"_s);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write the sample file");
    const QByteArray block = sampleBlock();
    for (qint64 written = 0; written < kTotalBytes; written += block.size())
        f.write(block);
    return path;
}

// Seconds for a plain read of everything cat writes; bytes read go to *bytes.
double plainRead(const QString& path, qint64* bytes)
{
    QProcess p;
    QEventLoop loop;
    qint64 total = 0;
    QObject::connect(&p, &QProcess::readyReadStandardOutput, [&] { total += p.readAllStandardOutput().size(); });
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    p.start(u"cat"_s, {path});
    loop.exec();
    total += p.readAllStandardOutput().size();
    *bytes = total;
    return t.nsecsElapsed() / 1e9;
}

class CountingSink final : public ITextSink {
public:
    void appendLine(QStringView line) override
    {
        ++lines;
        chars += line.size();
    }
    qint64 lines = 0;
    qint64 chars = 0;
};

class HashingSink final : public ITextSink {
public:
    void appendLine(QStringView line) override
    {
        hash.addData(line.toUtf8());
        hash.addData("\n");
    }
    QCryptographicHash hash{QCryptographicHash::Sha256};
};

double relayed(const QString& path, CountingSink& sink)
{
    QElapsedTimer t;
    t.start();
    RunCommand(u"cat"_s, {path}, sink, "UTF-8");
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    useProgramEnvironment();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = writeSample(dir);

    double bestPlain = 1e9;
    double bestRelay = 1e9;
    qint64 bytes = 0;
    CountingSink counts;
    for (int round = 0; round < 3; ++round) {
        bestPlain = std::min(bestPlain, plainRead(path, &bytes));
        counts = CountingSink();
        bestRelay = std::min(bestRelay, relayed(path, counts));
    }
    const double mb = bytes / (1024.0 * 1024.0);
    std::printf("plain read:  %.1f MB/s\nrelayed:     %.1f MB/s (%lld lines)\nratio:       %.2f (goal >= 0.80)\n",
                mb / bestPlain, mb / bestRelay, static_cast<long long>(counts.lines), bestPlain / bestRelay);

    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QByteArray expected = QString::fromUtf8(f.readAll()).toUtf8();
    expected.replace("\r\n", "\n");
    HashingSink hashed;
    RunCommand(u"cat"_s, {path}, hashed, "UTF-8");
    const bool same = hashed.hash.result() == QCryptographicHash::hash(expected, QCryptographicHash::Sha256);
    std::printf("%s\n", same ? "sha256 ok" : "sha256 MISMATCH");
    return same ? 0 : 1;
}
