#include "core/qvsub_reserve.h"

#include "core/qvsub.h"
#include "core/qvsub_keywords.h"

#include <QSet>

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

namespace {

// True when the key already holds one empty text per word, named as the first of the
// words that differ only in case, and nothing else.
bool storedAsListed(const QString& key)
{
    const SettingsStore& store = Registry->store();
    if (!store.keyExists(key))
        return false;
    QSet<QString> folded;
    QSet<QString> names;
    for (const QString& word : std::as_const(ReserveWordList)) {
        if (!word.isEmpty() && !folded.contains(word.toCaseFolded())) {
            folded.insert(word.toCaseFolded());
            names.insert(word);
        }
    }
    const QStringList stored = store.valueNames(key);
    if (stored.size() != names.size())
        return false;
    const SettingsValue empty{QString()};
    return std::ranges::all_of(stored, [&](const QString& name) {
        return names.contains(name) && store.value(key, name) == empty;
    });
}

} // namespace

void SaveReserveWords()
{
    // The list rarely changes between start and close; rewriting 1,300 values each time
    // would make every close write them again.
    if (storedAsListed(RegistryPath(u"RESERVE"_s)))
        return;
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
