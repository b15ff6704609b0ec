/*
 * Searches generated scripts for a word. RunGrep walks the objects in order, has OutputScript
 * write each one into a memory buffer, decodes the bytes and hands the text to the SearchMatcher.
 * Indexes of matches go out through onHit, while failures gather in the GrepRun, from which the
 * message functions build the closing text.
 */
#include "operations/fgrep_model.h"

#include "operations/scriptout_sql.h"
#include "platform/text/textcodec.h"

#include <QBuffer>
#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace {

// Whether every character of text upper-cases to itself alone: then the text is its own
// upper case and needs no copy.
bool isOwnUpperCase(QStringView text)
{
    // Any character beyond ASCII answers false, even one without case; that costs a copy but never
    // a match. "SELECT 1" passes, "Select" stops at its first "e".
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
        if (c >= u'a' && c <= u'z')
            return false;
    }
    return true;
}

} // namespace

// m_word is declared before m_matcher and so is ready when the matcher takes it. The matcher is
// case-sensitive in both modes, because the folding is done on the texts beforehand.
SearchMatcher::SearchMatcher(const QString& word, bool caseSensitive)
    : m_word(caseSensitive ? word : word.toUpper()), m_caseSensitive(caseSensitive),
      m_matcher(m_word, Qt::CaseSensitive)
{
}

bool SearchMatcher::matches(QStringView text) const
{
    // An empty word matches nothing rather than every script.
    if (m_word.isEmpty())
        return false;
    if (m_caseSensitive || isOwnUpperCase(text))
        return m_matcher.indexIn(text) >= 0;
    // Upper-casing can change the length ("ß" becomes "SS"): the comparison runs on the
    // upper-cased copy, as the user's word was upper-cased the same way.
    return m_matcher.indexIn(text.toString().toUpper()) >= 0;
}

namespace {

QString withFailures(QString text, const GrepRun& run)
{
    if (!run.unscripted.isEmpty())
        text += u"\n"_s + FailureListText(u"スクリプトを作成できなかったオブジェクト"_s, run.unscripted);
    if (!run.partial.isEmpty())
        text += u"\n"_s + FailureListText(u"スクリプトの一部を検索できなかったオブジェクト"_s, run.partial);
    return text;
}

} // namespace

QString GrepCompletionMessage(const GrepRun& run)
{
    return withFailures(u"検索を完了しました。"_s, run);
}

QString GrepInterruptedMessage(const GrepRun& run)
{
    if (run.unscripted.isEmpty() && run.partial.isEmpty())
        return {};
    return withFailures(u"検索を中断しました。"_s, run);
}

GrepRun RunGrep(Connection& db, const ScriptEnv& env, const QList<GrepObject>& objects, const SearchMatcher& matcher,
                const std::function<bool(int index)>& stop, const std::function<void(int index)>& onHit)
{
    GrepRun run;
    QElapsedTimer clock;
    for (int i = 0; i < objects.size(); ++i) {
        // The object at which stop answers true is neither scripted nor counted in searched.
        if (stop && stop(i)) {
            run.escaped = true;
            break;
        }
        const GrepObject& object = objects[i];
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const ScriptRequest request{object.database, object.schema, object.name, {}, {}, {}, {}};
        clock.start();
        const ScriptWriteResult result =
            OutputScript(db, env, object.type, request, ScriptStream{&buffer, true}, false);
        run.generationNs += clock.nsecsElapsed();
        ++run.searched;
        // A failed object counts as searched but is not matched. A partial one is listed below and
        // still matched, so it can be a hit as well.
        if (result.status != ScriptWriteStatus::Written) {
            run.unscripted << ObjectFailure{ObjectFailureName(object.schema, object.name), ScriptFailureReason(result)};
            continue;
        }
        if (result.partial())
            run.partial << ObjectFailure{ObjectFailureName(object.schema, object.name), SkippedPartsReason(result)};
        clock.start();
        const bool hit = !buffer.data().isEmpty() &&
                         matcher.matches(TextCodec::of(TextEncoding::Utf16LE).decode(buffer.data()));
        run.searchNs += clock.nsecsElapsed();
        if (hit && onHit)
            onHit(i);
    }
    return run;
}
