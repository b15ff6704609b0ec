/*
 * Translates between the stored multi-part name of a synonym's base object and a SynonymDef, and
 * builds the statements that create and drop the synonym. SplitMultiPartName cuts the stored text
 * into bare parts, and ApplySynonymBaseName spreads them over the server, database, owner and name
 * fields. The script functions put those fields together again with brackets. Nothing here touches
 * a connection; the results depend on the arguments alone.
 */
#include "objects/schema/fsynonym_build.h"

#include "objects/common/catalog_sql.h"

using namespace Qt::StringLiterals;

namespace {

// Reads one delimited part from text[pos], which holds the opening delimiter; pos ends after
// the closing one. False when it is not closed.
bool readDelimited(const QString& text, qsizetype& pos, QChar close, QString& part)
{
    for (++pos; pos < text.size(); ++pos) {
        if (text[pos] != close) {
            part += text[pos];
            continue;
        }
        // A doubled closing delimiter stands for one such character inside the name: [a]]b] gives
        // a]b.
        if (pos + 1 < text.size() && text[pos + 1] == close) {
            part += close;
            ++pos;
            continue;
        }
        ++pos;
        return true;
    }
    return false;
}

} // namespace

std::optional<QStringList> SplitMultiPartName(const QString& text)
{
    QStringList parts;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (true) {
        QString part;
        while (pos < size && text[pos].isSpace())
            ++pos;
        if (pos < size && (text[pos] == u'[' || text[pos] == u'"')) {
            if (!readDelimited(text, pos, text[pos] == u'[' ? u']' : u'"', part))
                return std::nullopt;
            while (pos < size && text[pos].isSpace())
                ++pos;
        } else {
            while (pos < size && text[pos] != u'.' && text[pos] != u'[' && text[pos] != u'"')
                part += text[pos++];
            // Blanks around an undelimited part are dropped, those inside it are kept.
            part = part.trimmed();
        }
        parts << part;
        if (pos >= size)
            break;
        // Only a dot may follow a finished part, so [a]b is refused.
        if (text[pos] != u'.')
            return std::nullopt;
        ++pos;
    }
    // Empty parts before the last are kept, so db..t gives three parts. A trailing dot leaves an
    // empty last part and is refused, as are more than four parts.
    if (parts.size() > 4 || parts.last().isEmpty())
        return std::nullopt;
    return parts;
}

void ApplySynonymBaseName(SynonymDef& def, const QString& stored)
{
    const std::optional<QStringList> parts = SplitMultiPartName(stored);
    def.baseServer.clear();
    // These defaults hold for the parts the stored name leaves out.
    def.baseDatabase = def.database;
    def.baseOwner = u"dbo"_s;
    // A text that cannot be split is kept whole as the object name.
    if (!parts) {
        def.baseName = stored.trimmed();
        return;
    }
    // Parts count from the right: sales.t sets the owner to sales and keeps the synonym's own
    // database, while srv.db.dbo.t fills all four fields.
    const qsizetype n = parts->size();
    def.baseName = parts->at(n - 1);
    if (n >= 2)
        def.baseOwner = parts->at(n - 2);
    if (n >= 3)
        def.baseDatabase = parts->at(n - 3);
    if (n == 4)
        def.baseServer = parts->at(0);
}

QStringList synonymCreateScript(const SynonymDef& def, const ScriptEnv& env)
{
    QStringList items = UseHead(env, def.database);
    QString base;
    if (!def.baseServer.isEmpty()) {
        // A linked server's object needs all four parts: three would name a local database.
        base = env.BracketRawName(def.baseServer, true) + u'.' + env.BracketRawName(def.baseDatabase, true) + u'.' +
               env.BracketRawName(def.baseOwner, true) + u'.';
    } else {
        base = GetDatabasePrefix(env, def.baseDatabase) + GetSchemaPrefixEx(env, def.baseOwner, def.schema);
    }
    items << u"CREATE SYNONYM "_s + GetSchemaPrefix(env, def.schema) + env.BracketRawName(def.name) + u"\r\nFOR "_s +
                 base + env.BracketRawName(def.baseName);
    items << kGoItem;
    return items;
}

QStringList synonymDropScript(const SynonymDef& def, const ScriptEnv& env)
{
    QStringList items = UseHead(env, def.database);
    // The condition has no body of its own and governs the DROP in the next item, so nothing may
    // come between them.
    items << u"IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id("_s + ObjectNameLiteral({def.schema, def.name}) +
                 u"))"_s;
    items << u"DROP SYNONYM "_s + env.BracketRawName(def.schema) + u'.' + env.BracketRawName(def.name);
    items << kGoItem;
    return items;
}

QString synonymDeleteStatement(const SynonymDef& def, const ScriptEnv& env)
{
    return u"drop synonym "_s + env.BracketRawName(def.schema) + u'.' + env.BracketRawName(def.name);
}

std::optional<SynonymProblem> synonymInputProblem(const SynonymDef& def, bool definePage)
{
    // The first problem found is the one returned, and a value of blanks alone counts as empty.
    if (definePage && def.baseName.trimmed().isEmpty())
        return SynonymProblem{SynonymField::BaseName, u"オブジェクト名を入力して下さい。"_s};
    if (def.baseDatabase.trimmed().isEmpty())
        return SynonymProblem{SynonymField::BaseDatabase, u"データベース名を入力して下さい。"_s};
    if (def.baseOwner.trimmed().isEmpty())
        return SynonymProblem{SynonymField::BaseOwner, u"所有者を入力して下さい。"_s};
    return std::nullopt;
}
