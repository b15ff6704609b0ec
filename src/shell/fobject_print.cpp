/*
 * Prints the scripts of an object list's selected rows: each script is fetched from the registered
 * source, split into lines and handed to a sink, which for the print command is TfrmPrint. The
 * source and the option prompt sit in program-wide slots filled through setters. The command opens
 * the print window with a callback that runs the loop between BeginPrint and EndPrint. Errors are
 * not handled in the loop; the command's handler reports those that reach it, except SilentAbort.
 */
#include "shell/fobject_print.h"

#include "controls/fprint.h"
#include "controls/qvcomctrls.h"
#include "controls/qvstatusline.h"
#include "core/qvsub_objtype.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbquery.h"
#include "shell/fmain.h"
#include "shell/fobject.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QSignalBlocker>

#include <exception>

using namespace Qt::StringLiterals;

namespace {
std::shared_ptr<IObjectScriptSource>& scriptSource()
{
    static std::shared_ptr<IObjectScriptSource> source;
    return source;
}

ScriptOptionPrompt& scriptOptionPrompt()
{
    static ScriptOptionPrompt prompt;
    return prompt;
}

// Only whether a row came back matters. That is read before close() ends the result, and the query
// is closed here because it is borrowed from the list, not owned.
bool backsConstraint(TfrmObject& list, const QString& database, const QString& schema, const QString& name)
{
    Query& q = list.OpenSQL(list.Use(database) + ConstraintIndexSql(list.DBVer()),
                            {schema, database + u'.' + schema + u'.' + name});
    const bool found = !q.isEmpty();
    q.close();
    return found;
}

// Status text and the list's own look come back however the loop ends.
struct LoopEnd {
    TqvListView* view;
    ~LoopEnd()
    {
        view->viewport()->update();
        if (IStatusLine* line = StatusLine())
            line->SetDefMessage();
    }
};
}

void SetObjectScriptSource(std::shared_ptr<IObjectScriptSource> source)
{
    scriptSource() = std::move(source);
}

IObjectScriptSource* ObjectScriptSource()
{
    // The raw pointer does not keep the source alive; it holds only until the slot is given
    // another one.
    return scriptSource().get();
}

void SetScriptOptionPrompt(ScriptOptionPrompt prompt)
{
    scriptOptionPrompt() = std::move(prompt);
}

bool HasScriptOptionPrompt()
{
    return static_cast<bool>(scriptOptionPrompt());
}

bool PromptScriptOptions(TfrmObject& list, QString& path, QString& nameTable)
{
    // Copied: the prompt may be replaced while its dialog is open.
    const ScriptOptionPrompt prompt = scriptOptionPrompt();
    // An unset prompt is tested first, since calling an empty std::function throws.
    return prompt && prompt(list, path, nameTable);
}

// The conditions on b also drop rows the outer join left unmatched, so only constraints found in
// sysobjects remain. Version 8 compares with user_id(:USER), version 9 with schema_id(:USER).
QString ConstraintIndexSql(int version)
{
    // From version 9 sysobjects.uid holds the schema's id, not its owner's: user_id would
    // match only dbo, whose two ids happen to agree.
    return u"select object_name(a.constid) from sysconstraints a"
           u"  left outer join sysobjects b                     "
           u"    on a.constid = b.id                            "
           u" where b.uid = %1(:USER)                      "
           u"   and a.constid = object_id(:NAME)                "
           u"   and xtype in ('PK', 'UQ')"_s.arg(version >= 9 ? u"schema_id"_s : u"user_id"_s);
}

void PrintSelectedObjects(TfrmObject& list, IObjectScriptSource& source, const ObjectPrintSink& print)
{
    TqvListView* view = list.lstObject();
    // A copy of the selection, because the loop deselects rows as it goes.
    const QList<int> rows = view->selectedRows();
    if (rows.isEmpty())
        return;
    // These three end in reverse order: selection signals resume, then the view and status line
    // are restored, then the cancel scope closes.
    const CancelScope busy;
    const LoopEnd end{view};
    // Whoever follows the list's selection would otherwise react to every deselected item.
    const QSignalBlocker quiet(view->selectionModel());
    const int total = int(rows.size());
    // Esc is looked at between objects, so one already started is finished. Rows not reached, or
    // the one that failed, stay selected.
    for (int i = 0; i < total && !EscPressed(); ++i) {
        const int row = rows[i];
        view->scrollTo(view->model()->index(row, 0));
        if (IStatusLine* line = StatusLine())
            line->SetLoopMessage(i + 1, total);
        const TqvListItem& item = view->item(row);
        const QString database = item.subItems.value(0);
        const QString schema = item.subItems.value(1);
        const int type = ObjectTypeOfName(item.subItems.value(2));
        const QString name = item.caption;
        // The server is asked only about indexes; one that backs a constraint is not printed but
        // is still deselected below.
        if (type != kObjIndex || !backsConstraint(list, database, schema, name)) {
            const QString script = source.OutputScript(list, {type, database, schema, name, {}, {}, false, {}});
            // Without this each line of a CRLF script would keep a trailing "\r": "a\r\nb" must
            // give "a" and "b".
            QString text = script;
            text.replace(u"\r\n"_s, u"\n"_s);
            print(database + u'.' + schema + u'.' + name, text.split(u'\n'));
        }
        view->setSelected(row, false);
        // The view learns of selection changes through the blocked signals, so it has to be told
        // to repaint.
        view->viewport()->update();
    }
}

void PrintSelectedObjects(TfrmObject& list)
{
    IObjectScriptSource* source = ObjectScriptSource();
    if (!source)
        return;
    TfrmPrint::BeginPrint();
    try {
        PrintSelectedObjects(list, *source, [](const QString& title, const QStringList& lines) {
            TfrmPrint::PrintSource(title, lines, true);
        });
    } catch (...) {
        // The recording is closed on failure as well, before the error travels on.
        TfrmPrint::EndPrint();
        throw;
    }
    TfrmPrint::EndPrint();
}

void InstallPrintCommand(TfrmObject& list)
{
    auto* action = new QAction(list.mainForm().imgButton().icon(98), u"印刷(&P)"_s, &list);
    action->setObjectName(u"actPrint"_s);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    list.addAction(action);
    const auto update = [action, &list] {
        action->setEnabled(ObjectScriptSource() && !list.lstObject()->selectedRows().isEmpty());
    };
    // Sets the first state, as the signal below fires only on a later change.
    update();
    QObject::connect(list.lstObject()->selectionModel(), &QItemSelectionModel::selectionChanged, action, update);
    QObject::connect(action, &QAction::triggered, &list, [&list, update] {
        // Checked again because registering or removing a source sends no signal, so the enabled
        // state may be out of date.
        if (ObjectScriptSource() && !list.lstObject()->selectedRows().isEmpty()) {
            try {
                TfrmPrint::ShowWindow(u"選択したオブジェクト"_s, [&list] { PrintSelectedObjects(list); });
            } catch (const SilentAbort&) {
                // Told where it happened, or the user cancelled: nothing more to say.
            } catch (const std::exception& e) {
                MsgBox(QString::fromUtf8(e.what()), MB_ICONERROR);
            }
        }
        // The print loop deselects with signals blocked, so the action would otherwise stay
        // enabled on an empty selection.
        update();
    });
}
