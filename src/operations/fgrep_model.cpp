#include "operations/fgrep_model.h"

using namespace Qt::StringLiterals;

namespace {

// Whether every character of text upper-cases to itself alone: then the text is its own
// upper case and needs no copy.
bool isOwnUpperCase(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
        if (c >= u'a' && c <= u'z')
            return false;
    }
    return true;
}

} // namespace

SearchMatcher::SearchMatcher(const QString& word, bool caseSensitive)
    : m_word(caseSensitive ? word : word.toUpper()), m_caseSensitive(caseSensitive),
      m_matcher(m_word, Qt::CaseSensitive)
{
}

bool SearchMatcher::matches(QStringView text) const
{
    if (m_word.isEmpty())
        return false;
    if (m_caseSensitive || isOwnUpperCase(text))
        return m_matcher.indexIn(text) >= 0;
    // Upper-casing can change the length ("ß" becomes "SS"): the comparison runs on the
    // upper-cased copy, as the user's word was upper-cased the same way.
    return m_matcher.indexIn(text.toString().toUpper()) >= 0;
}

QString GrepCompletionMessage(int unscripted)
{
    QString text = u"検索を完了しました。"_s;
    if (unscripted > 0)
        text += u"\nスクリプトを作成できなかったオブジェクト: %1 件"_s.arg(unscripted);
    return text;
}
