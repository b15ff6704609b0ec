/*
 * Keeps a short list of texts for each combination of four names, in an INI file under the history
 * folder. Loading and saving both go through openHistory, which makes sure the folder exists and
 * opens the file WhereHistoryFileName gives. The list order is kept in numbered keys of a single
 * section.
 */
#include "core/qvsub_where.h"

#include "core/qvsub.h"
#include "core/qvsub_file.h"
#include "core/qvsub_ini.h"
#include "core/qvsub_options.h"
#include "platform/text/textcodec.h"

#include <QDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t kSection[] = u"WHERE";

QString historyFolder()
{
    return FolderOrFallback(Option.TempDir, AppDataDir + u"temp/"_s);
}

QString keyName(int i)
{
    // Padded to two digits, so 7 gives "07".
    return u"%1"_s.arg(i, 2, 10, QChar(u'0'));
}

IniFile openHistory(const QString& A, const QString& B, const QString& C, const QString& D)
{
    const QString folder = historyFolder();
    if (!QDir().mkpath(folder))
        throw TextFileError(folder, u"フォルダを作成できません。"_s);
    return IniFile(WhereHistoryFileName(A, B, C, D), OptionEncoding());
}

} // namespace

QString WhereHistoryFileName(const QString& A, const QString& B, const QString& C, const QString& D)
{
    // Only the joined names pass through ValidFileName; the folder is put in front afterwards, so
    // its separators are left alone.
    const QString name = ValidFileName(QStringList{A, B, C, D}.join(u'.'));
    return FitFileName(historyFolder() + name + u".ini"_s);
}

void LoadWhereHistory(const QString& A, const QString& B, const QString& C, const QString& D,
                      QStringList& List)
{
    // Cleared first, so the caller gets an empty list even when D is empty or openHistory throws.
    List.clear();
    if (D.isEmpty())
        return;
    const IniFile ini = openHistory(A, B, C, D);
    for (int i = 0; i < kWhereHistoryMax; ++i) {
        const QString value = ini.ReadString(QString::fromUtf16(kSection), keyName(i), QString());
        if (!value.isEmpty())
            List << value;
    }
}

void SaveWhereHistory(const QString& A, const QString& B, const QString& C, const QString& D,
                      const QStringList& List)
{
    IniFile ini = openHistory(A, B, C, D);
    const int count = std::min<int>(int(List.size()), kWhereHistoryMax);
    for (int i = 0; i < count; ++i)
        ini.WriteString(QString::fromUtf16(kSection), keyName(i), List[i]);
    ini.UpdateFile();
}
