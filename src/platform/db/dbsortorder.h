#pragma once
// The order SQL Server's ORDER BY gives a column's values, for results the program sorts
// itself: a sort that the server would refuse or that would bring other rows must still show
// the rows as the same statement sorted by the server would.
#include "platform/db/dbtypes.h"

#include <QStringView>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct UCollator;

class ServerOrder {
public:
    explicit ServerOrder(const FieldDef& def);
    ~ServerOrder();
    ServerOrder(const ServerOrder&) = delete;
    ServerOrder& operator=(const ServerOrder&) = delete;
    // <0, 0, >0 for two stored texts (neither NULL) of the column:
    //   text      by a collator as the case-insensitive, accent-sensitive collations compare
    //             (Latin1_General_CI_AS, Japanese_CI_AS): case and width ignored, kana by
    //             reading whether hiragana or katakana
    //             trailing spaces count for nothing; a hyphen or an apostrophe almost nothing,
    //             as in the word sort of the server's Windows collations (ab < a-c < ad)
    //   numbers   by value; decimal, numeric and money exactly, digit by digit
    //   dates and times by their fields; datetimeoffset by the instant, whatever the offsets
    //   uniqueidentifier as the server compares its bytes: 10-15, 8-9, 6-7, 4-5, then 0-3
    //   sql_variant by the family of its base type read from the text (from the lowest:
    //             uniqueidentifier, binary "0x...", strings, exact numbers, numbers with an
    //             exponent as floats and reals, dates and times), then by value within the
    //             family as above
    //   anything else by its text
    // A date or uniqueidentifier text that cannot be read as one comes after those that can.
    [[nodiscard]] int compare(QStringView a, QStringView b) const;

    // The stored text of the i-th value, nullopt for NULL.
    using ValueAt = std::function<std::optional<QStringView>(quint32 i)>;
    // The positions 0..count-1 in the order of their values as compare() orders them, NULL
    // first ascending and last descending, equal values in the order of their positions. Each
    // value is read into a key once, so that a million values sort in a moment.
    [[nodiscard]] std::vector<quint32> sorted(quint32 count, const ValueAt& valueAt, bool descending) const;
    // The same, asking cancelled() every few milliseconds of work at most (every 4,096 values
    // read into keys, every 65,536 comparisons, a text's further keys counted by the
    // characters they read), so that it may look at a clock each time: nullopt once it says
    // true.
    using Cancelled = std::function<bool()>;
    [[nodiscard]] std::optional<std::vector<quint32>> sorted(quint32 count, const ValueAt& valueAt, bool descending,
                                                             const Cancelled& cancelled) const;

private:
    enum class Kind { Integer, Float, Decimal, Text, Variant, Instant, Guid, Other };
    template <class F>
    decltype(auto) withKeys(quint32 expected, F&& f) const;

    struct CloseCollator {
        void operator()(UCollator* c) const;
    };

    Kind m_kind;
    std::unique_ptr<UCollator, CloseCollator> m_collator;   // text and sql_variant columns only
};

// True when the server can sort the column by an ORDER BY: not for text, ntext, image and
// xml, nor for the spatial and other CLR types, which it refuses to compare.
[[nodiscard]] bool ServerSortsColumn(const FieldDef& def);

// A date, time, date-time or datetimeoffset text ("2024-03-10 02:30:00.1234567 -05:00") as
// 100 ns ticks since 0001-01-01 00:00 UTC; a time alone counts from midnight. Worked out
// from the text's own fields and offset: the machine's time zone and its daylight-saving
// rules play no part. nullopt for a text that is none of these.
[[nodiscard]] std::optional<qint64> instantTicks(QStringView s);

// A uniqueidentifier's text (with or without braces and dashes) as the 16 bytes SQL Server
// compares, most significant first; nullopt for a text that is no uniqueidentifier.
[[nodiscard]] std::optional<std::array<quint8, 16>> guidOrderBytes(QStringView s);
