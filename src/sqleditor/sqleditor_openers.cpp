/*
 * Ties commands of the main window to the functions that open their windows. The two view commands
 * for SQL and scripts act only when the current form is a TfrmObject, which becomes the new
 * window's owner; on another form they do nothing. The remaining openers work on the main window,
 * captured by reference, so it has to outlive them.
 */
#include "sqleditor/sqleditor_openers.h"

#include "controls/qvmemo.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/feoption.h"
#include "sqleditor/fexecscr.h"
#include "sqleditor/fsql.h"
#include "sqleditor/fusrcmd.h"
#include "sqleditor/ftmplate.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace {
// The selected text of the SQL editor that has the focus (itself or through its viewport).
QString focusedEditorSelection()
{
    QWidget* focus = QApplication::focusWidget();
    auto* memo = qobject_cast<TqvMemo*>(focus);
    // When the viewport has the focus, the memo is its parent, so one step up is tried; without a
    // memo the result is an empty string.
    if (!memo && focus)
        memo = qobject_cast<TqvMemo*>(focus->parentWidget());
    return memo ? memo->selectedText() : QString();
}
}

void RegisterSQLEditorOpeners(TfrmMain& main)
{
    main.SetWindowOpener(u"actViewSQL"_s, [](QWidget* currentForm) {
        if (auto* owner = qobject_cast<TfrmObject*>(currentForm))
            TfrmSQL::Create(*owner);
    });
    main.SetWindowOpener(u"actViewScript"_s, [](QWidget* currentForm) {
        if (auto* owner = qobject_cast<TfrmObject*>(currentForm))
            TfrmExecScript::ShowWindow(*owner);
    });
    main.SetWindowOpener(u"actToolCommandSetup"_s, [&main](QWidget*) {
        TfrmUserCommand::ShowWindow(&main, [&main] { main.SetCommandList(); });
    });
    main.SetWindowOpener(u"actToolEditorOption"_s, [&main](QWidget*) {
        if (TfrmEditorOption::ShowWindow(main, main.prpEditor()))
            ApplyEditorOptionsToWindows(main);
    });
    main.SetWindowOpener(u"actViewTemplate"_s, [&main](QWidget*) {
        TfrmTemplate::ShowWindow(&main, focusedEditorSelection());
    });
}
