/*
 * Holds the fixed table of window kinds and turns a kind and an identity into texts: the caption
 * key that finds an open window, and the proposed file name. It also joins DROP and CREATE items
 * into the script a compile runs and decides whether that script is all or nothing. Nothing here
 * touches a widget or changes shared state.
 */
#include "objects/common/qvdefform_sql.h"

#include "core/qvsub_file.h"
#include "core/qvsub_text.h"
#include "objects/common/scriptenv_sql.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// PROCEDURE and FUNCTION have the same size key. The codes are in no order, so the lookup scans
// the rows.
const std::array<DefinitionKind, 9> kKinds{{
    {u"TABLE"_s, 45, u"GUI\\TABLE"_s, false, true, true},
    {u"VIEW"_s, 47, u"GUI\\VIEW"_s, false, true, true},
    {u"INDEX"_s, 46, u"GUI\\INDEX"_s, true, true, false},
    {u"CONSTRAINT"_s, 66, u"GUI\\CONST"_s, false, false, false},
    {u"SEQUENCE"_s, 58, u"GUI\\SEQ"_s, false, false, false},
    {u"SYNONYM"_s, 60, u"GUI\\SYNONYM"_s, false, false, false},
    {u"TRIGGER"_s, 57, u"GUI\\TRIGGER"_s, false, false, false},
    {u"PROCEDURE"_s, 51, u"GUI\\SOURCE"_s, false, true, false},
    {u"FUNCTION"_s, 52, u"GUI\\SOURCE"_s, false, true, false},
}};

} // namespace

const DefinitionKind* DefinitionKindOf(int objType)
{
    for (const DefinitionKind& kind : kKinds) {
        if (kind.objType == objType)
            return &kind;
    }
    return nullptr;
}

QString DefinitionObjectName(const DefinitionKind& kind, const DefinitionIdentity& id)
{
    return kind.nameHasTable ? id.table + u'.' + id.name : id.name;
}

// An index ix on table t gives "INDEX - sales.dbo.t.ix @ srv.master" when the connection's
// database is master.
QString DefinitionCaptionKey(const DefinitionKind& kind, const DefinitionIdentity& id, const QString& server,
                             const QString& currentDatabase)
{
    return kind.kindWord + u" - "_s + id.database + u'.' + id.schema + u'.' + DefinitionObjectName(kind, id)
        + u" @ "_s + server + u'.' + currentDatabase;
}

QString DefinitionSaveFileName(const QString& fileDir, const DefinitionKind& kind, const DefinitionIdentity& id)
{
    QString name = ValidFileName(id.schema) + u'.';
    if (kind.nameHasTable)
        name += ValidFileName(id.table) + u'.';
    name += ValidFileName(id.name) + u".sql"_s;
    // An empty folder stays empty, since adding a slash would point the name at the root.
    QString dir = fileDir;
    if (!dir.isEmpty() && !dir.endsWith(u'/'))
        dir += u'/';
    return FitFileName(dir + name);
}

bool IsBlankScript(const QStringList& items)
{
    return TrimBlank(ScriptText(items)).isEmpty();
}

DefinitionScript DropAndCreate(const QStringList& drop, const QStringList& create)
{
    // With a blank DROP or a blank CREATE the flag is false, as no object is both dropped and
    // created again.
    return DefinitionScript{drop + create, !IsBlankScript(drop) && !IsBlankScript(create)};
}
