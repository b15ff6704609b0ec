// The compile script of an existing table.
#include "objects/tables/ftable_build_compile.h"

using namespace Qt::StringLiterals;

namespace {

bool dropsConstraint(const QStringList& items)
{
    for (const QString& item : items) {
        if (item.contains(u" DROP CONSTRAINT "_s, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

RecreatePage recreatePage(TableCompilePage page)
{
    switch (page) {
    case TableCompilePage::Storage:
        return RecreatePage::Storage;
    case TableCompilePage::Temporal:
        return RecreatePage::Temporal;
    case TableCompilePage::Source:
        return RecreatePage::Source;
    case TableCompilePage::Define:
    case TableCompilePage::Grant:
    case TableCompilePage::Other:
        break;
    }
    return RecreatePage::Define;
}

} // namespace

RecreateRefused captureRefused(const QString& what)
{
    return RecreateRefused(u"%1 のスクリプトを作成できないため、テーブルを再作成できません。"_s.arg(what));
}

bool compileRecreates(TableCompilePage page, bool recreate)
{
    // The permission page changes permissions only: it never drops the table.
    return recreate && page != TableCompilePage::Grant && page != TableCompilePage::Other;
}

ExistingTableScript existingTableScript(const TableDef& edited, const TableDef& loaded, const ScriptEnv& env,
                                        const ExistingTableCompile& compile, TableLookups& tableLookups,
                                        ConstraintScriptWriter& constraintWriter, RecreateLookups& lookups,
                                        Asker& asker)
{
    if (compile.page == TableCompilePage::Grant)
        return {{compile.grant, false}, {}};
    if (compile.page == TableCompilePage::Other)
        return {};
    // Before the temporal page's questions: an edit no script can make ends the compile first.
    if (compile.page != TableCompilePage::Source) {
        if (const auto why = refusedColumnEdit(edited, loaded, !compileRecreates(compile.page, compile.recreate)))
            throw TableScriptRefused(*why);
    }

    // A re-creation is decided first: the temporal page's is refused before its questions.
    if (compileRecreates(compile.page, compile.recreate)) {
        RecreateRequest request;
        request.page = recreatePage(compile.page);
        request.source = compile.source;
        request.sideList = compile.sideList;
        NotingConstraintWriter noting(constraintWriter);
        RecreatePlan plan = recreateScript(edited, loaded, env, request, tableLookups, noting, lookups, asker);
        if (!noting.failed().isEmpty())
            throw captureRefused(noting.failed().join(u", "_s));
        return {std::move(plan.script), plan.copyName};
    }

    const QStringList temporal = compile.page == TableCompilePage::Temporal
                                     ? temporalScript(edited, loaded, env, lookups, asker)
                                     : QStringList();
    QStringList items = tableAlterScript(edited, loaded, env, tableLookups);
    // A failure between a constraint's drop and its new version, or between switching
    // versioning off and on again, must not leave the table without either.
    const bool allOrNothing = dropsConstraint(items) || !temporal.isEmpty();
    items << temporal;
    return {{items, allOrNothing}, {}};
}
