/*
 * Looks up a window's fixed data by type code and builds the captions, names and statements its
 * principal needs. SecurityScriptForRun joins the drop and body lines, and HasSystemProcedureCall
 * then decides between one transaction and a question first. The table and the search pattern are
 * built on first use and never change.
 */
#include "security/secform_sql.h"

#include "core/qvsub_options.h"
#include "core/qvsub_text.h"

#include <QRegularExpression>

#include <array>

using namespace Qt::StringLiterals;

namespace {

struct SecurityKindRow {
    QList<int> codes;
    SecurityKind kind;
};

const std::array<SecurityKindRow, 4>& securityKinds()
{
    // A row's own code can differ from the one asked for: 120 yields 119, 2 yields 3, and 4 or 126
    // yields 125.
    static const std::array<SecurityKindRow, 4> kinds{{
        {{119, 120}, {{u"LOGIN"_s, 119, u"GUI\\LOGIN"_s, false, false, false}, 40200, QSize(866, 512)}},
        {{68}, {{u"ROLE"_s, 68, u"GUI\\ROLE"_s, false, false, false}, 40400, QSize(1034, 374)}},
        {{2, 3}, {{u"USER"_s, 3, u"GUI\\USER"_s, false, false, false}, 12000, QSize(881, 404)}},
        {{4, 125, 126}, {{u"SCHEMA"_s, 125, u"GUI\\SCHEMA"_s, false, false, false}, 40300, QSize(739, 386)}},
    }};
    return kinds;
}

} // namespace

const SecurityKind* SecurityKindOf(int objType)
{
    // No code stands in two rows, so their order is free; the pointer returned stays valid because
    // the table is static.
    for (const SecurityKindRow& row : securityKinds()) {
        if (row.codes.contains(objType))
            return &row.kind;
    }
    return nullptr;
}

QString SecurityCaptionKey(const QString& kindWord, const QString& database, const QString& name,
                           const QString& server, const QString& currentDatabase)
{
    const QString object = database.isEmpty() ? name : database + u'.' + name;
    return kindWord + u" - "_s + object + u" @ "_s + server + u'.' + currentDatabase;
}

// The pattern is tried at the start of each line within an item. A qualifier may be empty, so
// "exec master..sp_x" matches too.
bool HasSystemProcedureCall(const QStringList& items)
{
    // EXEC or EXECUTE, then the procedure, perhaps named with its database and schema.
    static const QRegularExpression call(
        uR"(^[ \t]*exec(ute)?[ \t]+((\[[^\]]*\]|[^ \t\r\n.\[]*)\.){0,2}\[?sp_)"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    for (const QString& item : items) {
        if (call.match(item).hasMatch())
            return true;
    }
    return false;
}

SecurityCompileScript SecurityScriptForRun(const QStringList& drop, const QStringList& body, bool recreate)
{
    SecurityCompileScript script;
    script.items = recreate ? drop + body : body;
    // Unless both parts hold something, nothing is dropped and created again, so both flags stay
    // false.
    if (!recreate || IsBlankScript(drop) || IsBlankScript(body))
        return script;
    if (HasSystemProcedureCall(script.items))
        script.askBeforeRecreate = true;
    else
        script.allOrNothing = true;
    return script;
}

QString RecreateQuestion(const QString& name)
{
    return u"%1 を削除してから作成し直します。作成に失敗すると元に戻せません。実行しますか？"_s.arg(name);
}

QString TypedOrLoadedName(const QString& text, const QString& loaded)
{
    const QString name = text.trimmed();
    // With "[a]" loaded, an untouched "[a]" stays as it is, while "[b]" typed over it gives b.
    return name == loaded.trimmed() ? name : UnbracketName(name);
}

QString ServerDatabaseUse(const QString& database)
{
    return Use(database, BracketRule{Option.UseLowerName, true});
}

QString NLiteral(const QString& text)
{
    return u'N' + QuoteSQLString(text);
}

QString SchemaOwnershipStatement(const QString& schema, const QString& owner, const ScriptEnv& env)
{
    return u"ALTER AUTHORIZATION ON SCHEMA::"_s + env.BracketRawName(schema) + u" TO "_s + env.BracketRawName(owner);
}
