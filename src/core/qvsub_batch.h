#pragma once
// Splitting a script into the batches that go to the server one by one, at the separator
// lines IsBatchSeparator recognises.
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

// Trimmed: the line without leading and trailing blanks and control characters is tested.
// Untrimmed: the line must start with the separator and end without a blank, so "go "
// or " go" stays in the batch (the road of generated DDL, whose lines the program wrote).
enum class BatchTrim { Trimmed, Untrimmed };

// Where a batch stands in its script; BatchText gives its text. Splitting a script makes
// no copy of it, so even a very large one splits at the speed of a scan.
struct SqlBatch {
    int firstLine = 0;   // 0-based lines of the script, separators excluded
    int lastLine = 0;
    int count = 1;       // how many times it runs: the separator's repeat count
    qsizetype from = 0;  // of a text: where the batch starts and how long it is
    qsizetype length = 0;
    int separatorLine = -1;  // the separator line that ends it; -1 when the script's end does
};

// Whether Line ends a batch, and how many times that batch runs.
[[nodiscard]] bool IsBatchEnd(QStringView Line, BatchTrim Trim, int* Count = nullptr);

// Calls OnBatch for each batch of a script given as lines, or as one text whose lines end
// with LF or CR LF, as soon as its end is found. A batch whose text is blank is left out,
// also one that only stands between two separators or after the last one.
using BatchCallback = std::function<void(const SqlBatch&)>;
void ForEachBatch(const QStringList& Lines, BatchTrim Trim, const BatchCallback& OnBatch);
void ForEachBatch(QStringView Text, BatchTrim Trim, const BatchCallback& OnBatch);

// All batches of a script at once.
[[nodiscard]] std::vector<SqlBatch> SplitBatches(const QStringList& Lines, BatchTrim Trim = BatchTrim::Trimmed);
[[nodiscard]] std::vector<SqlBatch> SplitBatches(QStringView Text, BatchTrim Trim = BatchTrim::Trimmed);

// A batch's text: its lines as written joined by CR LF, or the part of the text with the
// text's own line ends.
[[nodiscard]] QString BatchText(const QStringList& Lines, const SqlBatch& Batch);
[[nodiscard]] QStringView BatchText(QStringView Text, const SqlBatch& Batch);
