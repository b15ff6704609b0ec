/*
 * Turns exceptions into one error box and a way to end the action. ErrorText picks the wording,
 * ErrorMessage and ReadFailureMessage put headlines before it, and RunRead and RunStep show the
 * result, then throw SilentAbort. That exception tells outer layers that the user was already
 * informed: TryRead and RunUserAction catch it and return false.
 */
#include "core/widgets/qvsub_error.h"

#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dberror.h"

using namespace Qt::StringLiterals;

QString ErrorText(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->message();
    // Empty text makes ErrorMessage fall back to the context alone.
    if (IsSilentAbort(e))
        return QString();
    return QString::fromUtf8(e.what());
}

QString ErrorMessage(const std::exception& e, const QString& context)
{
    const QString text = ErrorText(e);
    if (context.isEmpty())
        return text;
    return text.isEmpty() ? context : context + u'\n' + text;
}

QString NoRightsText()
{
    return u"権限が不足している為、情報を表示する事が出来ません。"_s;
}

QString ReadFailureMessage(const std::exception& e, const QString& whatFailed, const QString& consequence)
{
    // A permission error replaces only whatFailed; the consequence and the failure's own text
    // still follow.
    const QString headline = isPermissionError(e) ? NoRightsText() : whatFailed;
    return ErrorMessage(e, consequence.isEmpty() ? headline : headline + u'\n' + consequence);
}

void ShowErrorBox(const std::exception& e, const QString& context)
{
    MsgBox(ErrorMessage(e, context), MB_ICONERROR);
}

void RunRead(const std::function<void()>& read, const QString& whatFailed, const QString& consequence)
{
    try {
        read();
    } catch (const SilentAbort&) {
        // SilentAbort is itself a std::exception, so without this handler the next one would show
        // a second box.
        throw;
    } catch (const std::exception& e) {
        MsgBox(ReadFailureMessage(e, whatFailed, consequence), MB_ICONERROR);
        throw SilentAbort();
    }
}

bool TryRead(const std::function<void()>& read, const QString& whatFailed)
{
    try {
        // RunRead turns a std::exception into SilentAbort, so one handler covers both a failure
        // just shown and an abort from inside read.
        RunRead(read, whatFailed);
        return true;
    } catch (const SilentAbort&) {
        // RunRead told the failure; the read alone ends.
        return false;
    }
}

void RunStep(const std::function<void()>& step, const QString& whatFailed, const QString& consequence)
{
    try {
        step();
    } catch (const SilentAbort&) {
        throw;
    } catch (const std::exception& e) {
        ShowErrorBox(e, consequence.isEmpty() ? whatFailed : whatFailed + u'\n' + consequence);
        throw SilentAbort();
    }
}

void RunOpen(const std::function<void()>& open, const QString& notOpened)
{
    RunStep(open, notOpened);
}

bool RunUserAction(const std::function<void()>& action, const QString& context)
{
    try {
        action();
        return true;
    } catch (const SilentAbort&) {
    } catch (const std::exception& e) {
        ShowErrorBox(e, context);
    }
    return false;
}
