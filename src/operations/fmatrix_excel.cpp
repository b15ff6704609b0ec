/*
 * Finds the template a matrix workbook may start from and writes the finished grid into a
 * workbook. The template is placed once in the user's data directory, and its path is then
 * resolved to a file that exists. The writer starts from the existing file, the template or a
 * blank book, in that order of preference, fills the active sheet block by block and touches the
 * chosen file only with the final save.
 */
#include "operations/fmatrix_excel.h"

#include "operations/fmatrix_model.h"
#include "platform/workbook/workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

QString InstallMatrixTemplate(const QString& shippedDir, const QString& appDataDir)
{
    const QString shipped = QDir(shippedDir).filePath(u"qvmatrix.xlsx"_s);
    // appDataDir is joined as plain text, so it must end with a separator. A template already at
    // the target is returned untouched, which keeps the user's own changes to it.
    const QString target = appDataDir + u"xlsdef/qvmatrix.xlsx"_s;
    if (QFile::exists(target))
        return target;
    if (!QFile::exists(shipped))
        return {};
    QDir().mkpath(appDataDir + u"xlsdef"_s);
    // A copy that fails leaves no template: the output then writes into a new workbook.
    return QFile::copy(shipped, target) ? target : QString();
}

QString matrixTemplateFile(const QString& templatePath)
{
    if (templatePath.isEmpty())
        return {};
    const QFileInfo info(templatePath);
    // Only the last extension is replaced: "a.b.xls" is looked for as "a.b.xlsx".
    const QString asXlsx = info.path() + u'/' + info.completeBaseName() + u".xlsx"_s;
    if (QFile::exists(asXlsx))
        return asXlsx;
    return QFile::exists(templatePath) ? templatePath : QString();
}

bool isOldWorkbookName(const QString& path)
{
    return path.endsWith(u".xls"_s, Qt::CaseInsensitive);
}

namespace {

constexpr int kRowsPerBlock = 256;

void layOut(Worksheet& sheet, const MatrixWorkbookInput& in)
{
    // The copies must run in the order given: the column blocks copy rows that the row blocks have
    // just laid out.
    const MatrixBlocks blocks = matrixBlocks(int(in.rows.size()), in.cols, in.blockRows, in.blockCols);
    for (const MatrixBlockCopy& c : blocks.copies)
        sheet.copyRange(CellRect{c.top, c.left, c.bottom, c.right}, c.destTop, c.destLeft);
}

} // namespace

MatrixWorkbookResult writeMatrixWorkbook(const MatrixWorkbookInput& in, const std::function<bool()>& cancelled,
                                         const std::function<void(int done, int count)>& progress)
{
    MatrixWorkbookResult result;
    std::unique_ptr<Workbook> book;
    if (QFile::exists(in.file)) {
        book = std::make_unique<Workbook>(in.file);
        // An earlier, larger matrix in the sheet must not show beyond this one's edges.
        book->activeSheet().clearValues();
    } else if (!in.templateFile.isEmpty()) {
        book = std::make_unique<Workbook>(in.templateFile);
        layOut(book->activeSheet(), in);
        result.laidOut = true;
    } else {
        book = std::make_unique<Workbook>();
    }
    Worksheet& sheet = book->activeSheet();
    const int count = int(in.rows.size());
    // 600 rows go out as 256, 256 and 88, with progress told 0, 256 and 512. Without columns only
    // the caption is written.
    for (int first = 0; first < count && in.cols > 0; first += kRowsPerBlock) {
        if (cancelled && cancelled()) {
            result.cancelled = true;
            break;
        }
        if (progress)
            progress(first, count);
        const int n = std::min(kRowsPerBlock, count - first);
        CellArray block(n, in.cols);
        for (int r = 0; r < n; ++r) {
            const QStringList& cells = in.rows[size_t(first + r)];
            // A row shorter than cols yields empty texts here, and empty cells stay unset in the
            // block.
            for (int c = 0; c < in.cols; ++c)
                if (const QString text = cells.value(c); !text.isEmpty())
                    block.at(r, c) = CellValue(text);
        }
        sheet.setRange(first + 1, 1, block);
        result.rowsWritten += n;
    }
    sheet.selectA1();
    // Set after the blocks, because the first of them covers A1 too.
    sheet.setCell(1, 1, CellValue(in.caption));
    book->saveAs(in.file);
    return result;
}
