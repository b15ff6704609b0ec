#pragma once
// TqvSourceForm: what the procedure/function source window and the trigger window share.
// The source page holds the stored text with its header rewritten to the window's names; a
// new object's text starts from a template and follows the names typed into the boxes.
// Compiling the source page runs the text inside a transaction on the connection (the old
// object dropped first, and what the drop takes restored after the text), rolls back on a
// failure and lists the server's message under the editor, where a double click jumps to
// the line a message names.
#include "objects/common/fsource_build.h"
#include "objects/common/qvdefform.h"
#include "objects/common/scriptenv_sql.h"

#include <QPointer>

class QListWidget;
class QSplitter;

class TqvSourceForm : public TqvDefinitionForm {
    Q_OBJECT
public:
    ~TqvSourceForm() override;

    QSplitter* spl1 = nullptr;
    QListWidget* lstError = nullptr;

    // The height the user last gave the error list; 0 while none is known.
    [[nodiscard]] int SaveHeight() const { return m_saveHeight; }
    [[nodiscard]] ModuleKind Module() const { return m_module; }
    // The editor's text, a line per entry.
    [[nodiscard]] QStringList EditorLines() const;

    // The source page: the transaction road. Other pages: the shared road.
    void Compile(QObject* Sender) override;
    // Puts the caret at the start of the line the selected error line names.
    void lstErrorDblClick();
    // A name box got the focus (its value is the old one of a rename) or lost it (a blank
    // editor gets the template, else the text follows the new name).
    void BoxEntered(QWidget* box);
    void BoxLeft(QWidget* box);

protected:
    TqvSourceForm(TfrmObject& owner, const DefinitionKind& kind, ModuleKind module);

    // Puts the splitter with the error list under `above`, in its place; collapsed.
    void mountErrorList(QWidget* above);
    // Removes the definition page this kind of window does not have.
    void dropDefinitionPage();

    // ---- what each window adds ------------------------------------------------------------
    // Whether error lines get the line of the text's CREATE added to their numbers.
    [[nodiscard]] virtual bool ShiftsErrorLines() const { return true; }
    // Whether an empty source page is an error at compile (else only "nothing to compile").
    [[nodiscard]] virtual bool EmptySourceIsError() const { return true; }
    // Statements run after the text, inside the transaction, to restore what dropping the
    // existing object takes; read before anything runs.
    [[nodiscard]] virtual QStringList RestoreAfterDrop() { return {}; }
    // The boxes whose leaving applies the template to a blank editor.
    [[nodiscard]] virtual bool TemplateOnLeaving(QWidget* box) const;
    // A new object's text at load (empty: a blank editor).
    [[nodiscard]] virtual QStringList NewObjectText() { return {}; }
    // The template a blank editor gets when a box is left.
    [[nodiscard]] virtual QStringList TemplateText();

    [[nodiscard]] ServerKind server() const;
    [[nodiscard]] ScriptEnv scriptEnv() const;

    QWidget* FirstPage(TOpenMode mode) const override;
    void ChangedIsNew() override;
    bool LoadDefinition() override;
    void ShowPage(QWidget* activePage) override;
    [[nodiscard]] QStringList CreateScript() override;
    [[nodiscard]] QStringList DropScript() override;
    [[nodiscard]] QStringList OutputScript() override;
    [[nodiscard]] DefinitionScript CompileScript() override;
    [[nodiscard]] QString DropStatement() override;
    bool FormKeyDown(QKeyEvent* event) override;

    QString m_text;   // the stored text, as read

private:
    void compileSource();
    void setEditorLines(const QStringList& lines);
    void collapseErrorList();
    void showErrors(const QString& message, int line);
    void hideErrors();

    ModuleKind m_module;
    int m_saveHeight = 0;
    QMetaObject::Connection m_focusWatch;
    QPointer<QWidget> m_enteredBox;
    QString m_enteredValue;
};
