/*
 * Supplies the settings for a batch over an administration list and turns its result into a
 * message and a yes or no for the caller.
 */
#include "admin/admin_batch.h"

#include "core/widgets/qvsub_action.h"
#include "core/widgets/qvsub_msg.h"

using namespace Qt::StringLiterals;

BatchRules AdminBatchRules(bool ignoreErrors)
{
    return BatchRules{.ignoreErrors = ignoreErrors, .multiPass = true};
}

QString BatchFailureText(const BatchResult& result)
{
    QString text = u"次の項目を処理できませんでした。"_s;
    for (const BatchFailure& failure : result.failures)
        text += u'\n' + failure.caption + u": "_s + failure.message.trimmed();
    return text;
}

bool ReportBatchResult(const BatchResult& result)
{
    // The stop comes first, so the error that ended the batch is shown alone, even with failures
    // collected. Rethrowing turns the stored exception back into one ShowActionError can take.
    if (result.stopped && result.lastError) {
        try {
            std::rethrow_exception(result.lastError);
        } catch (const std::exception& e) {
            ShowActionError(e);
        }
        return false;
    }
    if (result.cancelled)
        return false;
    if (!result.failures.isEmpty()) {
        MsgBox(BatchFailureText(result), MB_ICONERROR);
        return false;
    }
    return true;
}
