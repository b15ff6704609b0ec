#pragma once
// The process's memory figures from /proc, for benchmarks that measure what a step needs at
// its peak.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <malloc.h>

// A value of /proc/self/status ("VmRSS:", "VmHWM:") in bytes; 0 when it cannot be read.
inline double statusBytes(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toDouble() * 1024;
    return 0;
}

// Gives freed memory back to the system and resets the peak resident size to the present
// one: every run, small or large, then pays for the fresh memory it takes, and the growth of
// the peak from here is what the measured step needed at most. Returns the resident size.
inline double resetPeak()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
    return statusBytes("VmRSS:");
}
