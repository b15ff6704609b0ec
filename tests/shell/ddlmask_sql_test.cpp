// Password literals masked for the preview and the log, and put back for the server.
#include "shell/ddlmask_sql.h"
#include "support/qvtest.h"

namespace ddlmask_sql_test {

using namespace Qt::StringLiterals;

// Masks the listed literals in a script, checks the masked lines, and then puts the literals back
// as happens after the preview is confirmed. The order returned with the masked lines links the
// two calls: it follows the places in the text, so N'b' returns before N'a' although N'a' is
// listed first.
TEST(DdlMask, SecretsAreMaskedAndPutBackInTheirOrder)
{
    struct Case {
        const char* why;
        QStringList lines;
        QStringList secrets;
        QStringList masked;
        QStringList edited;    // the preview's lines as confirmed ("" : as masked)
        QStringList sent;
    };
    const Case cases[] = {
        {"one password", {u"CREATE LOGIN [a] WITH"_s, u"    PASSWORD = N'p''w'"_s}, {u"N'p''w'"_s},
         {u"CREATE LOGIN [a] WITH"_s, u"    PASSWORD = N'********'"_s}, {},
         {u"CREATE LOGIN [a] WITH"_s, u"    PASSWORD = N'p''w'"_s}},
        {"two secrets on one line, the later listed first", {u"x N'b' y N'a'"_s}, {u"N'a'"_s, u"N'b'"_s},
         {u"x N'********' y N'********'"_s}, {}, {u"x N'b' y N'a'"_s}},
        {"a password retyped in the preview is sent as typed",
         {u"PASSWORD = N'old'"_s}, {u"N'old'"_s}, {u"PASSWORD = N'********'"_s}, {u"PASSWORD = N'new'"_s},
         {u"PASSWORD = N'new'"_s}},
        {"no secrets: unchanged", {u"DROP LOGIN [a]"_s}, {}, {u"DROP LOGIN [a]"_s}, {}, {u"DROP LOGIN [a]"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const MaskedScript m = MaskSecrets(c.lines, c.secrets);
        EXPECT_EQ(m.lines, c.masked);
        // The lines are joined so that a secret left in any of them is found.
        for (const QString& secret : c.secrets)
            EXPECT_FALSE(m.lines.join(u'\n').contains(secret));
        // An empty edited list stands for a preview confirmed unchanged. A retyped password has no
        // mask left to replace, so N'new' is sent.
        EXPECT_EQ(UnmaskSecrets(c.edited.isEmpty() ? m.lines : c.edited, m.order), c.sent);
    }
}

} // namespace ddlmask_sql_test
