/*
 * Lays out a filled SupportFacts as lines in a fixed order: program, linked tools, operating
 * system, user and PATH. The osFacts functions run while the text is being built, so a failure
 * there is handled here.
 */
#include "shell/fsupport_build.h"

using namespace Qt::StringLiterals;

namespace {
// Paired with osFacts by position: reorder or extend both together.
const char16_t* const kOsLabels[] = {
    u"  OS名               : ",
    u"  OSのビット数       : ",
    u"  OSバージョン       : ",
    u"  OSサービスパック   : ",
    u"  OSユーザー権限     : ",
    u"  UAC                : ",
    u"  メモリ             : ",
};
}

QStringList SupportText(const SupportFacts& facts)
{
    QStringList text{
        u"【Quarvel情報】"_s,
        u"  バージョン         : "_s + QString::fromUtf16(kProgramVersion) + u" (x64)"_s,
        u"　エディション       : 通常版"_s,
        u"　ビット数           : "_s + facts.programBitness,
        u"  プログラムのパス   : "_s + facts.programPath,
        u"  DriverName         : "_s + facts.driverName.value_or(u"未接続のため取得できません。"_s),
        QString(),
        u"【Management Studio連携実行ファイルパス】"_s,
        u"  Management Studio  : "_s + facts.managementStudio,
        u"  SSIS(DTS)          : "_s + facts.importExport,
        u"  SQL Profiler       : "_s + facts.profiler,
        QString(),
        u"【OS情報】"_s,
    };
    try {
        for (std::size_t i = 0; i < std::size(kOsLabels); ++i) {
            // Read before the append, so a fact that throws leaves no bare label behind. A missing
            // or empty function gives Unknown instead.
            const QString value = i < facts.osFacts.size() && facts.osFacts[i] ? facts.osFacts[i]() : u"Unknown"_s;
            text.append(QString::fromUtf16(kOsLabels[i]) + value);
        }
        text.append(QString());
    } catch (...) {
        // Support still gets everything else; the missing lines tell it what failed.
    }
    text.append(u"  ユーザ権限         : "_s + facts.userGroup);
    const QStringList entries = facts.path.split(u':');
    // split returns one empty entry for an empty path, so first() is valid.
    text.append(u"  PATH環境変数       : "_s + entries.first());
    for (qsizetype i = 1; i < entries.size(); ++i)
        text.append(QString(23, u' ') + entries[i]);
    return text;
}
