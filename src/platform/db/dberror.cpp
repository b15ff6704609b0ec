#include "platform/db/dberror.h"

DbError::DbError(Info info, std::source_location where)
    : std::runtime_error(info.message.toStdString()), m_info(std::move(info)), m_where(where)
{
}

DbError DbError::client(const QString& message, std::source_location where)
{
    return DbError(Info{0, QString(), message, 0, false}, where);
}
