#pragma once
// TfrmTrigger: the window of one trigger (type 57). Its pages are the source, compiled
// through the transaction road of TqvSourceForm, and the dependencies. A new trigger opened
// from a table starts from that table's template.
#include "objects/schema/qvsrcform.h"

class TfraCross;

class TfrmTrigger final : public TqvSourceForm {
    Q_OBJECT
public:
    // Opens the window of the trigger; an empty ObjectName makes a new trigger, on
    // TableName when one is given. Throws SilentAbort when the window is open already or
    // the trigger is not there.
    static TfrmTrigger* Create(TfrmObject& owner, const QString& Database, const QString& Schema,
                               const QString& ObjectName, TOpenMode OpenMode, const QString& TableName);

    TfrmTrigger(TfrmObject& owner, const DefinitionKind& kind, const QString& tableName);

    QWidget* tabCross = nullptr;
    TfraCross* fraCross = nullptr;

protected:
    void ShowPage(QWidget* activePage) override;
    [[nodiscard]] bool ShiftsErrorLines() const override { return false; }
    [[nodiscard]] bool EmptySourceIsError() const override { return false; }
    [[nodiscard]] QStringList RestoreAfterDrop() override;
    [[nodiscard]] bool TemplateOnLeaving(QWidget* box) const override;
    [[nodiscard]] QStringList NewObjectText() override;

private:
    QString TblName;
};

// Registers the window with the object list's open dispatcher and its hidden script writer
// (type 57) with the script output.
void InstallTriggerWindow();
