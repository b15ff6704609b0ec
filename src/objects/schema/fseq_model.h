#pragma once
// One sequence as its window shows it: names, the current value, type and precision, start,
// the limits with their no-limit boxes, increment, cycling and cache. Numbers stay the texts
// the user typed or the catalog gave, so decimal sequences beyond 64 bits keep every digit.
#include <QString>

enum class SequenceCache { Default, Specified, None };

struct SequenceDef {
    QString database;
    QString schema;
    QString name;
    QString current;               // read only; empty for a new sequence
    QString dataType = QStringLiteral("bigint");
    QString precision = QStringLiteral("19");
    QString start;                 // empty: the server's default start
    QString minimum = QStringLiteral("-9223372036854775808");
    bool noMinimum = true;
    QString maximum = QStringLiteral("9223372036854775807");
    bool noMaximum = true;
    QString increment = QStringLiteral("1");
    bool cycle = false;
    SequenceCache cache = SequenceCache::Default;
    QString cacheSize = QStringLiteral("20");

    bool operator==(const SequenceDef&) const = default;
};

// What a data type sets on a new sequence, and the limits the no-limit boxes compare with.
struct SequenceRange {
    QString precision;
    bool precisionEnabled = true;
    QString lowest;
    QString highest;
};
