#include "core/qvsub_reserve.h"

#include "core/qvsub.h"
#include "core/qvsub_keywords.h"

#include <algorithm>

using namespace Qt::StringLiterals;

void SortReserveWords(QStringList& words)
{
    std::stable_sort(words.begin(), words.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
}

void LoadReserveWords()
{
    ReserveWordList.clear();
    if (Registry->OpenKeyReadOnly(RegistryPath(u"RESERVE"_s))) {
        Registry->GetValueNames(ReserveWordList);
        Registry->CloseKey();
    }
    if (ReserveWordList.isEmpty())
        AddSQLKeywords(ReserveWordList);
    SortReserveWords(ReserveWordList);
}

void SaveReserveWords()
{
    Registry->OpenKey(RegistryPath(), true);
    Registry->DeleteKey(u"RESERVE"_s);
    Registry->CloseKey();
    Registry->OpenKey(RegistryPath(u"RESERVE"_s), true);
    for (const QString& word : std::as_const(ReserveWordList)) {
        if (!word.isEmpty())   // an empty name is the key's own value, not a word
            Registry->WriteString(word, QString());
    }
    Registry->CloseKey();
}
