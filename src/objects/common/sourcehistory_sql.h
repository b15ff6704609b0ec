#pragma once
// The source history the compile roads feed: the object's script before a compile of an
// existing object runs (before-image) and after a compile succeeded (after-image). The
// program installs the writer of the history files; until one is installed nothing is
// written.
#include <QString>

class SourceHistory {
public:
    virtual ~SourceHistory() = default;
    virtual void SaveBeforeSource(const QString& database, const QString& schema, const QString& name,
                                  int objectType) = 0;
    virtual void SaveAfterSource(const QString& database, const QString& schema, const QString& name,
                                 int objectType) = 0;
};

// The installed history, or one that writes nothing.
[[nodiscard]] SourceHistory& CurrentSourceHistory();
// Installs `history` (nullptr: none); the caller keeps it alive while installed.
void SetSourceHistory(SourceHistory* history);
