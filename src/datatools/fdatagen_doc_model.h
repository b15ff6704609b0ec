#pragma once
// The generator's settings document: per target table, the window-level choices and one
// element per column, written before every run and offered back at the next opening. The
// document is built and read here without widgets; the window applies what was read.
#include "datatools/fdatagen_model.h"

#include <QByteArray>

#include <vector>

// The window-level choices: MODE 0 normal, 1 parent, 2 update; the counts; the parent boxes;
// the condition's lines.
struct DataGenWindowSettings {
    int mode = 0;
    int count = 0;
    QString masterDatabase;
    QString masterOwner;
    QString masterTable;
    int countFrom = 0;
    int countTo = 0;
    QStringList where;
};

struct DataGenSettings {
    DataGenWindowSettings window;
    QList<TColParams> columns;   // every entry, in column order
};

// The file of a table's settings: folder + ValidFileName(server.database.schema.table) + ".prm".
[[nodiscard]] QString DataGenSettingsPath(const QString& folder, const QString& server, const QString& database,
                                          const QString& schema, const QString& table);

// QVDOC version 2, UTF-8 without declaration, nested elements indented; numbers in the C
// locale, dates ISO 8601 (the time only when not midnight).
[[nodiscard]] QByteArray writeDataGenDocument(const DataGenSettings& settings);
// Writes the document through a temporary file renamed over the old one, the folder created
// first. Throws TextFileError (the file and the reason) when anything failed; the old
// document then stays whole.
void saveDataGenDocument(const QString& path, const DataGenSettings& settings);

// What one DATAGEN element of a document gave: its window choices, then the column entries
// after its COL elements were applied. `stopped`: a COL element lacked a text attribute, and
// reading ended there (what was read before stays).
struct DataGenDocPart {
    DataGenWindowSettings window;
    QList<TColParams> columns;
    bool stopped = false;
};
// The parts in document order, each applied over the previous one's columns; empty when the
// document is unreadable, not QVDOC, or of a version above 2 (or none). Set types, string
// kinds and date kinds out of range read as stNone (parameters cleared) and kind 0.
[[nodiscard]] std::vector<DataGenDocPart> readDataGenDocument(const QByteArray& bytes,
                                                              const QList<TColParams>& columns);
