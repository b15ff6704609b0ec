/*
 * Turns what failed or was left out in a run over several objects into text for the user. Reasons
 * pass through oneLine, so that line breaks in a server message cannot break up the list.
 */
#include "operations/failurelist_model.h"

#include "core/qvsub_text.h"

using namespace Qt::StringLiterals;

namespace {

QString oneLine(const QString& text)
{
    // Trimmed first, so that a line break at the end does not leave a trailing blank.
    return OneLine(text.trimmed());
}

} // namespace

QString ObjectFailureName(const QString& schema, const QString& name)
{
    return schema.isEmpty() ? name : schema + u'.' + name;
}

QString ScriptFailureReason(const ScriptWriteResult& result)
{
    if (result.status == ScriptWriteStatus::Missing)
        return u"オブジェクトが見つかりません。"_s;
    return result.reason.isEmpty() ? u"スクリプトを作成できませんでした。"_s : result.reason;
}

QString SkippedPartsReason(const ScriptWriteResult& result)
{
    QStringList parts;
    for (const QString& part : result.leftOut)
        parts << oneLine(part);
    for (qsizetype i = 0; i < result.skipped.size(); ++i) {
        // value(i) gives an empty string when there are fewer reasons than skipped parts; such a
        // part is listed by its name alone.
        const QString why = result.skippedReasons.value(i);
        parts << (why.isEmpty() ? result.skipped[i] : result.skipped[i] + u": "_s + oneLine(why));
    }
    return parts.join(u" / "_s);
}

QString FailureListText(const QString& label, const QList<ObjectFailure>& failures)
{
    QString text = u"%1: %2 件"_s.arg(label).arg(failures.size());
    for (const ObjectFailure& f : failures)
        text += u'\n' + f.name + u": "_s + oneLine(f.reason);
    return text;
}
