#pragma once
#include <QString>

// The caption of the main window and of every message box.
inline QString ApplicationTitle()
{
    return QStringLiteral("Quarvel for SQL Server");
}
