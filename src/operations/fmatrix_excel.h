#pragma once
// The matrix as a workbook: into the chosen workbook when it exists, else into the template
// with its blocks laid out for the grid, else into a new workbook; every cell written
// directly, the page caption in A1, saved atomically. The clipboard is never used.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The shipped template, copied beside the user's data when it is not there yet. Returns the
// installed path ("" when nothing is shipped).
QString InstallMatrixTemplate(const QString& shippedDir, const QString& appDataDir);

// The template to lay out: `templatePath` with its extension made ".xlsx" when that file
// exists, else the path as named when it exists, else "" (none).
[[nodiscard]] QString matrixTemplateFile(const QString& templatePath);
// True for a name the program cannot read or write (an Excel 97-2003 .xls file).
[[nodiscard]] bool isOldWorkbookName(const QString& path);

struct MatrixWorkbookInput {
    std::vector<QStringList> rows;   // every grid row, header rows and columns included
    int cols = 0;
    QString caption;                 // the page caption for A1
    QString file;                    // the chosen file
    QString templateFile;            // "" for none
    int blockRows = 60;
    int blockCols = 30;
};

struct MatrixWorkbookResult {
    int rowsWritten = 0;
    bool cancelled = false;
    bool laidOut = false;            // the template's blocks were copied
};

// Throws WorkbookError (and the layer's file errors); a failure before the save leaves the
// chosen file as it was. `cancelled` is polled and `progress` told per block of rows; after
// Esc the rows so far are saved.
MatrixWorkbookResult writeMatrixWorkbook(const MatrixWorkbookInput& in, const std::function<bool()>& cancelled,
                                         const std::function<void(int done, int count)>& progress);
