#include "core/widgets/qvapplication.h"

#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include <cstdio>
#include <new>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

TqvApplication::FailureObserver& failureObserver()
{
    static TqvApplication::FailureObserver observer;
    return observer;
}

// The caption of the window the receiver belongs to; empty for objects outside any window.
QString windowCaption(const QObject* receiver)
{
    for (const QObject* o = receiver; o; o = o->parent()) {
        if (const auto* w = qobject_cast<const QWidget*>(o)) {
            const QString title = w->window()->windowTitle();
            if (!title.isEmpty())
                return title;
        }
    }
    return QString();
}

} // namespace

TqvApplication::TqvApplication(int& argc, char** argv)
    : QApplication(argc, argv),
      m_outOfMemory(u"メモリが不足したため、処理を中断しました。"_s),
      m_outOfMemoryLine(QByteArrayLiteral("Quarvel: out of memory; the action was stopped.\n"))
{
    installQtTranslations();
}

// The program speaks Japanese whatever the desktop's locale, and so do Qt's own dialogs,
// buttons and edit menus. Without the translation files (a machine without Qt's
// translations installed) they stay English; nothing else changes.
void TqvApplication::installQtTranslations()
{
    // Qt's own widgets name days, months, sizes and file kinds by the default locale (the
    // calendar pop-up, date editors, file dialogs): Japanese, as the program's own words are.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(this);
    if (translator->load(u"qtbase_ja"_s, dir))
        installTranslator(translator);
    else
        delete translator;
}

TqvApplication::~TqvApplication() = default;

TqvApplication::FailureObserver TqvApplication::setFailureObserver(FailureObserver observer)
{
    return std::exchange(failureObserver(), std::move(observer));
}

QString TqvApplication::CaughtFailureText(const QObject* receiver, const std::exception& e)
{
    const QString caption = windowCaption(receiver);
    return ErrorMessage(e, caption.isEmpty() ? u"処理中にエラーが発生しました。"_s
                                             : u"「%1」の処理中にエラーが発生しました。"_s.arg(caption));
}

bool TqvApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const SilentAbort&) {
        // The user cancelled; what was asked has been answered.
        RestoreBusyState();
    } catch (const std::bad_alloc&) {
        RestoreBusyState();
        tellOutOfMemory();
    } catch (const std::exception& e) {
        RestoreBusyState();
        QString text;
        try {
            text = CaughtFailureText(receiver, e);
        } catch (...) {
            tellOutOfMemory();
            return false;
        }
        tell(text);
    } catch (...) {
        RestoreBusyState();
        tell(u"処理中に不明なエラーが発生しました。"_s);
    }
    return false;
}

void TqvApplication::tell(const QString& text) noexcept
{
    try {
        if (const FailureObserver& observer = failureObserver(); observer && !observer(text))
            return;
        MsgBox(text, MB_ICONERROR);
    } catch (const std::bad_alloc&) {
        tellOutOfMemory();
    } catch (...) {
        // The box itself failed: the text still goes to the terminal, and the program goes on.
        std::fputs("Quarvel: an error could not be shown.\n", stderr);
    }
}

void TqvApplication::tellOutOfMemory() noexcept
{
    // A box needs memory of its own; when even that is missing the terminal gets the line.
    try {
        if (const FailureObserver& observer = failureObserver(); observer && !observer(m_outOfMemory))
            return;
        MsgBox(m_outOfMemory, MB_ICONERROR);
    } catch (...) {
        std::fwrite(m_outOfMemoryLine.constData(), 1, size_t(m_outOfMemoryLine.size()), stderr);
    }
}
