#include "platform/db/dberror.h"

DbError::DbError(Info info, std::source_location where)
    : std::runtime_error(info.message.toStdString()), m_info(std::move(info)), m_where(where)
{
}

DbError DbError::client(const QString& message, std::source_location where)
{
    return DbError(Info{0, QString(), message, 0, false}, where);
}

QString DbError::stoppedState()
{
    return QStringLiteral("HY008");
}

QString DbError::stoppedText()
{
    return QStringLiteral("処理を中断しました。");
}

bool isPermissionError(int native)
{
    switch (native) {
    case 229:   // permission denied on an object
    case 230:   // permission denied on a column
    case 262:   // permission denied in the database (CREATE ..., SHOWPLAN)
    case 297:   // the user does not have permission to perform this action
    case 300:   // a server or database permission (VIEW SERVER STATE, ...) was denied
    case 916:   // the login cannot enter the database under the current security context
    case 15247: // the user does not have permission to perform this action
    case 14260: // agent: no permission to run this procedure
        return true;
    default:
        return false;
    }
}

bool isPermissionError(const std::exception& e)
{
    const auto* db = dynamic_cast<const DbError*>(&e);
    return db && db->fromServer() && isPermissionError(db->native());
}
