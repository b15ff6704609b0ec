#pragma once
// Report-definition documents: one small XML document per definition in the definition
// folder, named after it, telling the report writers which form workbook to start from,
// where the body begins, how many records one form block holds, whether several objects go
// to files or sheets, the kind of report and which item goes into which cell. The editor
// writes them; the editor, the menus and the writers read them through the same rules here.
#include "datatools/qvxls_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

// One item of a section: a key of the report item table and its cell (header: the sheet's
// row and column; body sections: the row within a record's block and the sheet's column).
struct ReportItem {
    QString key;
    int row = 0;
    int col = 0;
    bool operator==(const ReportItem&) const = default;
};

struct ReportDefinition {
    QString xlsFile;        // the form workbook: a full path, or a bare name in the folder
    int bodyTop = 0;        // first sheet row of the body
    int bodyCount = 0;      // records of one form block
    int outputType = 0;     // several objects: 0 a file each ("別ファイル"), 1 a sheet each ("別シート")
    QString type = RepDataTitles(rtObject, 1);   // OBJECT, TABLE or VIEW as the editor writes
    QList<ReportItem> header;
    QList<ReportItem> body;
    QList<ReportItem> body2;
    bool operator==(const ReportDefinition&) const = default;
};

// How the XLSDEF elements of a document combine; the editor writes one, hand-made files may
// hold more. All: each in turn, a later one replacing the settings and adding its items (the
// editor). FirstSettings: the first alone (the file writer's form). Last: the last alone (the
// sheet writers).
enum class Merge { All, FirstSettings, Last };

class ReportDefinitionError : public std::runtime_error {
public:
    enum class Kind {
        Malformed,     // no well-formed XML: "指定されたファイルの形式を認識できません。"
        Unsupported,   // another root, or a version above 2: "このバージョンのファイルには対応していません。"
    };
    explicit ReportDefinitionError(Kind kind);
    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] QString message() const;

private:
    Kind m_kind;
};

// AppDataDir + "xlsdef/"
[[nodiscard]] QString ReportDefinitionFolder();
// The file of a definition: the folder + the trimmed name + ".def".
[[nodiscard]] QString reportDefinitionPath(const QString& name);

// The names of the folder's "*.def" files in the order the file system gives them; hidden
// files and folders are not definitions.
[[nodiscard]] QStringList listReportDefinitions();

// Throws ReportDefinitionError, and TextFileError when the file cannot be read. Keys that
// the item table does not know read as OBJECT; numbers that are missing or no integer as 0.
[[nodiscard]] ReportDefinition readReportDefinition(const QString& path, Merge merge);

// Writes the definition under the trimmed name (items without a key are left out). The
// folder is created; the old file is replaced only by a complete new one. Throws
// TextFileError.
void writeReportDefinition(const QString& name, const ReportDefinition& definition);
// After the definition was written under newName: the file of oldName goes, unless both
// names are one file (the same name, or, on a file system that ignores letter case, names
// that differ only in case: that file takes the new name's spelling).
void renameReportDefinition(const QString& oldName, const QString& newName);

// Why name cannot name a definition's file ("" when it can): empty once trimmed, a folder
// separator, NUL or another control character, or a leading ".".
[[nodiscard]] QString reportDefinitionNameError(const QString& name);

// The form as the editor shows and then stores it: a bare name is in the definition folder;
// when its extension is not the option's ExcelExt (ignoring case) and the same path with
// that extension exists, that file. Empty stays empty.
[[nodiscard]] QString resolveFormForEditor(const QString& xlsFile);
// The form a writer opens for outputFile: the folder rule, then the path with the output's
// extension when that exists, then (alsoOptionExt) with the option's ExcelExt, else the
// path itself. Empty stays empty (a blank workbook).
[[nodiscard]] QString resolveFormForWriter(const QString& xlsFile, const QString& outputFile, bool alsoOptionExt);
