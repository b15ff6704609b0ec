#pragma once
// The modal preview of a generated DDL script: the user reads it, saves it to a file, and
// starts or cancels the run.
#include <QDialog>
#include <QString>
#include <QStringList>

class QPushButton;
class QsciScintilla;
class TfrmMain;
class TqvMemo;

class TfrmDDLPreview final : public QDialog {
    Q_OBJECT
public:
    // With the option ShowDDL off: true at once, ASQL unchanged. Otherwise shows ASQL under
    // a "use" line and a "go" line for DataBase (when given) over main; true when the user
    // starts the run, ASQL then holding the previewed lines. Schema and ObjName name the
    // object in the caption and the suggested file name.
    static bool ShowWindow(TfrmMain& main, QStringList& ASQL, const QString& DataBase, const QString& Schema,
                           const QString& ObjName);

    // The caption and the file name the save dialog suggests.
    [[nodiscard]] static QString CaptionFor(const QString& Schema, const QString& ObjName);
    [[nodiscard]] static QString FileNameFor(const QString& Schema, const QString& ObjName);
    // ASQL as the preview shows it.
    [[nodiscard]] static QStringList PreviewLines(const QStringList& ASQL, const QString& DataBase);

    TqvMemo* txtLog() const { return m_txtLog; }
    QPushButton* btnOK() const { return m_btnOK; }
    QPushButton* btnCancel() const { return m_btnCancel; }
    QPushButton* btnSave() const { return m_btnSave; }
    // The lines of the preview.
    [[nodiscard]] QStringList Lines() const;

private:
    TfrmDDLPreview(TfrmMain& main, const QString& Schema, const QString& ObjName);
    void createLayout();
    void btnSaveClick();

    QString FSchema;
    QString FObjName;
    TqvMemo* m_txtLog = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QPushButton* m_btnSave = nullptr;
};

// The lines of an editor's text, without their line ends.
[[nodiscard]] QStringList MemoLines(const QsciScintilla& memo);
