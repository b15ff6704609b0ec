#pragma once
// The process settings every benchmark makes before its application, so that it measures
// what a user gets.
#include <QByteArray>
#include <QtGlobal>

// What the program's own main sets: the offscreen platform unless another one is set, and
// the local time zone read once (while TZ is unset the C library looks at /etc/localtime
// again on every local-time conversion). Call before the application.
inline void useProgramEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
}
