#pragma once
// TfrmSeq: the definition window of one sequence (type 58). It shows a SequenceDef (current
// value, type and precision, start, limits, increment, cycling, cache), creates a new
// sequence, alters only what the user changed, draws the next value and restarts the
// sequence at its start value; its scripts and load live in fseq_build and fseq_load, which
// the hidden writer of type 58 uses too.
#include "objects/common/qvdefform.h"
#include "objects/schema/fseq_model.h"

#include <QHash>
#include <QStringList>

class QLabel;
class QToolButton;
class TfraCross;
class TfraGrant;
class TqvCheckBox;
class TqvNumEdit;
class TqvRadioButton;

class TfrmSeq final : public TqvDefinitionForm {
    Q_OBJECT
public:
    // Opens the window of the sequence; an empty ObjectName makes a new one. Throws
    // SilentAbort when the window is open already or the sequence is not there.
    static TfrmSeq* Create(TfrmObject& owner, const QString& Database, const QString& Schema,
                           const QString& ObjectName, TOpenMode OpenMode);

    TfrmSeq(TfrmObject& owner, const DefinitionKind& kind);

    QLabel* lblCurrent = nullptr;
    QLabel* pnlCurrent = nullptr;
    TqvComboBox* cmbDataType = nullptr;
    TqvNumEdit* txtPrecision = nullptr;
    TqvNumEdit* txtLastNo = nullptr;
    TqvNumEdit* txtMin = nullptr;
    TqvCheckBox* chkNoMin = nullptr;
    TqvNumEdit* txtMax = nullptr;
    TqvCheckBox* chkNomax = nullptr;
    TqvNumEdit* txtInc = nullptr;
    TqvCheckBox* chkCycle = nullptr;
    TqvRadioButton* rdoCacheDefault = nullptr;
    TqvRadioButton* rdoCacheSpecified = nullptr;
    TqvRadioButton* rdoCacheNothing = nullptr;
    TqvNumEdit* txtCacheSize = nullptr;
    QAction* actInc = nullptr;
    QAction* actReset = nullptr;
    QToolButton* btnInc = nullptr;
    QToolButton* btnReset = nullptr;
    QWidget* tabGrant = nullptr;
    QWidget* tabCross = nullptr;
    TfraGrant* fraGrant = nullptr;
    TfraCross* fraCross = nullptr;

    // The sequence as the controls show it.
    [[nodiscard]] SequenceDef Definition() const;

    void ChangedIsNew() override;
    // Draws the next value (after the range checks) and reloads.
    void actIncExecute();
    // Restarts the sequence at its start value, after asking, and reloads.
    void actResetExecute();
    // A new sequence's type sets its precision and limits.
    void cmbDataTypeOnChange();

protected:
    bool LoadDefinition() override;
    void ShowPage(QWidget* activePage) override;
    [[nodiscard]] QStringList CreateScript() override;
    [[nodiscard]] QStringList DropScript() override;
    [[nodiscard]] DefinitionScript CompileScript() override;
    [[nodiscard]] QStringList GrantScript() override;
    [[nodiscard]] QString DropStatement() override;

private:
    void createControls();
    void createPages();
    void createCommands();
    void connectControls();
    void showDefinition(const SequenceDef& def);
    void applyEnabling();
    void numberChanged(TqvNumEdit* box);
    void rdoCacheChange(TqvRadioButton* clicked);
    void cmbDataTypeDropDown();
    void updateSequenceActions();

    SequenceDef m_loaded;                       // the sequence as last read: what ALTER compares with
    QString m_loadedSource;                     // the source page's text as last filled
    QHash<const TqvNumEdit*, QString> m_accepted;   // each number box's last text without "."
    QStringList FDataType;
    bool m_filling = false;                     // the window itself sets the controls
};

// Registers the sequence window with the object list's open dispatcher and its script
// writer with the script output (type 58).
void InstallSequenceWindow();
