/*
 * Turns the marks that differ from their loaded copies into statement text; running it is left to
 * the caller. Rights are taken by index, so each grantee's two mark lists must be as long as
 * model.rights.
 */
#include "objects/common/rgrant_build.h"

using namespace Qt::StringLiterals;

QStringList grantScript(const GrantModel& model, const QString& schema, const QString& name, const ScriptEnv& env)
{
    const QString target = model.kind == kGrantDatabaseKind
                               ? QString()
                               : u" ON "_s + env.BracketRawName(schema) + u'.' + env.BracketRawName(name);
    QStringList items;
    for (const Grantee& g : model.grantees) {
        const QString grantee = env.BracketRawName(g.name);
        for (std::size_t r = 0; r < model.rights.size(); ++r) {
            const GrantMark now = g.current[r];
            const GrantMark was = g.loaded[r];
            if (now == was)
                continue;
            const QString right = model.rights[r].name.trimmed() + target;
            // The option has to go before the new mark is written, in a batch of its own. SELECT
            // going from WithGrant to Granted gives four items: REVOKE GRANT OPTION FOR SELECT,
            // go, GRANT SELECT, go. A change to Denied or None starts with the same REVOKE.
            if (was == GrantMark::WithGrant)
                items << u"REVOKE GRANT OPTION FOR "_s + right + u" TO "_s + grantee + u" CASCADE"_s << kGoItem;
            switch (now) {
            case GrantMark::WithGrant:
                items << u"GRANT "_s + right + u" TO "_s + grantee + u" WITH GRANT OPTION"_s;
                break;
            case GrantMark::Granted:
                items << u"GRANT "_s + right + u" TO "_s + grantee;
                break;
            case GrantMark::Denied:
                items << u"DENY "_s + right + u" TO "_s + grantee;
                break;
            case GrantMark::None:
                items << u"REVOKE "_s + right + u" FROM "_s + grantee;
                break;
            }
            items << kGoItem;
        }
    }
    return items;
}
