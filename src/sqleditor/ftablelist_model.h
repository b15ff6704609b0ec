#pragma once
// The table picker's rules without widgets: which kinds a listing asks for, its statement,
// which names the find text lets through and how the chosen names come back.
#include "shell/shell_sql.h"

#include <QString>
#include <QStringList>

struct TableListKinds {
    bool table = true;
    bool view = true;
    bool synonym = true;
    [[nodiscard]] bool any() const { return table || view || synonym; }
};

// The xtype list of the pressed kinds: "'U', 'S'", "'V'", "'SN'" joined by commas.
[[nodiscard]] QString tableListTypes(const TableListKinds& kinds);
// The listing statement of one database with the :OWNER parameter; empty when no kind is
// pressed. useLine is the "use" line of the database.
[[nodiscard]] QString tableListSql(const ServerKind& server, const QString& useLine, const TableListKinds& kinds);
// Whether a name is listed under the find text: a blank text lets all through, otherwise
// the name must contain it, letter case included.
[[nodiscard]] bool tableListShows(const QString& name, const QString& findText);

enum class TableListMode {
    Multi,    // tables, views and synonyms; several names; each as one qualified name
    Single,   // tables only; one name; the schema and the name as two lines
};

// The lines a chosen name adds to the caller's list.
[[nodiscard]] QStringList tableListResult(TableListMode mode, const QString& database, const QString& schema,
                                          const QString& name);
