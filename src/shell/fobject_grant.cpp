/*
 * Keeps one replaceable permission script writer and passes each output call on to it, so
 * SetGrantOutput has to run before OutputGrant.
 */
#include "shell/fobject_grant.h"

#include <stdexcept>
#include <utility>

namespace {

GrantOutputWriter& registered()
{
    // Built on first use, so a registration during another file's static initialisation already
    // finds it constructed.
    static GrantOutputWriter writer;
    return writer;
}

} // namespace

void SetGrantOutput(GrantOutputWriter writer)
{
    registered() = std::move(writer);
}

bool HasGrantOutput()
{
    return bool(registered());
}

void OutputGrant(TfrmObject& list, const QString& Database, const QString& Schema, const QString& ObjectName,
                 QIODevice& stream, bool memory, bool IsDB)
{
    if (!registered())
        throw std::logic_error("no permission script writer is registered");
    registered()(list, Database, Schema, ObjectName, stream, memory, IsDB);
}
