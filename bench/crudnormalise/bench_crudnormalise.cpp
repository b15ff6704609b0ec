// The matrix's statement handling at capture sizes. De-duplication: 100,000 captured
// statements of which 5,000 differ, against inserting the same texts, already case-folded,
// into a QSet (goal: ratio at most 2). Masking: a 1 MB and a 10 MB statement (goal: the
// larger takes at most 11 times as long, that is, time grows linearly).
#include "agent/fsqlcrud_model.h"

#include <QElapsedTimer>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QStringList capturedStatements()
{
    QStringList distinct;
    for (int i = 0; i < 5000; ++i)
        distinct << u"SELECT o.id, o.name, l.qty FROM dbo.Orders%1 o JOIN dbo.Lines l ON l.oid = o.id WHERE o.id = 0"_s
                        .arg(i);
    QStringList all;
    all.reserve(100000);
    for (int round = 0; round < 20; ++round)
        for (const QString& s : distinct)
            all << (round % 2 ? s.toLower() : s);
    return all;
}

template <class F>
double bestOf(int rounds, F&& run)
{
    double best = 1e9;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

QString longStatement(qsizetype chars)
{
    QString text = u"SELECT * FROM T WHERE "_s;
    text.reserve(chars + 64);
    for (int i = 0; text.size() < chars; ++i)
        text += u"(c_%1 = %2 AND n = N'名前%1' /* 12 */ OR \"col %1\" = 1.25) -- x 1\r\nOR "_s.arg(i % 97).arg(i);
    return text;
}

} // namespace

int main()
{
    const QStringList captured = capturedStatements();
    QStringList folded;
    for (const QString& s : captured)
        folded << s.toCaseFolded();

    // Rounds alternate, so that a busy moment of the machine costs both sides alike.
    qsizetype kept = 0;
    qsizetype setSize = 0;
    double list = 1e9;
    double set = 1e9;
    for (int round = 0; round < 9; ++round) {
        list = std::min(list, bestOf(1, [&] {
            CrudStatementList l;
            for (const QString& s : captured)
                l.add(s);
            kept = l.size();
        }));
        set = std::min(set, bestOf(1, [&] {
            QSet<QString> s;
            for (const QString& f : folded)
                s.insert(f);
            setSize = s.size();
        }));
    }
    std::printf("de-duplication: %.2f ms, QSet of folded texts: %.2f ms, ratio %.2f (goal <= 2; %lld == %lld kept)\n",
                list * 1e3, set * 1e3, list / set, static_cast<long long>(kept), static_cast<long long>(setSize));

    const QString small = longStatement(1 << 20);
    const QString large = longStatement(10 << 20);
    qsizetype sink = 0;
    double maskSmall = 1e9;
    double maskLarge = 1e9;
    for (int round = 0; round < 5; ++round) {
        maskSmall = std::min(maskSmall, bestOf(1, [&] { sink += MaskLiterals(small).size(); }));
        maskLarge = std::min(maskLarge, bestOf(1, [&] { sink += MaskLiterals(large).size(); }));
    }
    std::printf("masking 1 MB: %.2f ms, 10 MB: %.2f ms, ratio %.2f (goal <= 11) [%lld]\n", maskSmall * 1e3,
                maskLarge * 1e3, maskLarge / maskSmall, static_cast<long long>(sink % 10));
    return kept == setSize ? 0 : 1;
}
