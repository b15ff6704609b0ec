/*
 * Keeps one opener for the whole program, so that the shell can bring up a window built by a
 * library above it. The opener must be set first: until then OpenExecProc returns false without a
 * message.
 */
#include "shell/execprocopener.h"

#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_error.h"
#include "shell/fobject_open_model.h"

using namespace Qt::StringLiterals;

namespace {

ExecProcOpener& opener()
{
    // Built on the first call, so an opener can be registered at any point of program start.
    static ExecProcOpener registered;
    return registered;
}

} // namespace

void SetExecProcOpener(ExecProcOpener value)
{
    opener() = std::move(value);
}

bool HasExecProcOpener()
{
    return static_cast<bool>(opener());
}

ExecProcOpener RegisteredExecProcOpener()
{
    return opener();
}

QString ExecProcFailureText(const QString& schema, const QString& name, int objectType)
{
    // One arg call fills all three places, so a name holding "%1" is not itself replaced.
    return u"%1 %2.%3 の実行画面を開けませんでした。"_s.arg(ObjectKindCaption(objectType), schema, name);
}

bool OpenExecProc(TfrmObject& owner, const QString& database, const QString& schema, const QString& name,
                  int objectType)
{
    if (!opener())
        return false;
    // Copied: the window that opens may register another opener while it runs.
    const ExecProcOpener open = opener();
    try {
        open(owner, database, schema, name, objectType);
        return true;
    } catch (const SilentAbort&) {
        return true;   // it was open and came to the front
    } catch (const std::exception& e) {
        // Falls through to the false below, so the caller need not show the failure again.
        ShowErrorBox(e, ExecProcFailureText(schema, name, objectType));
    }
    return false;
}
