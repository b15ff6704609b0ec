#pragma once
// TfrmSource: the window of one stored procedure (type 51) or function (52). Its pages are
// the source (compiled through the transaction road of TqvSourceForm), the permissions and
// the dependencies; it runs the object in the execution window and shows a sample source.
#include "objects/schema/qvsrcform.h"

#include <QPointer>

class TfraCross;
class TfraGrant;
class TfrmSample;

class TfrmSource final : public TqvSourceForm {
    Q_OBJECT
public:
    // Opens the window of the object; an empty ObjectName makes a new one. Throws
    // SilentAbort when the window is open already or the object is not there.
    static TfrmSource* Create(TfrmObject& owner, const QString& DataBase, const QString& Schema,
                              const QString& ObjectName, int ObjectType, TOpenMode OpenMode);

    TfrmSource(TfrmObject& owner, const DefinitionKind& kind);
    ~TfrmSource() override;

    QWidget* tabGrant = nullptr;
    QWidget* tabCross = nullptr;
    TfraGrant* fraGrant = nullptr;
    TfraCross* fraCross = nullptr;
    QAction* actExec = nullptr;
    QAction* actSample = nullptr;

    // The sample window, while one is open.
    [[nodiscard]] TfrmSample* SampleWindow() const;
    void SetSampleWindow(TfrmSample* window);

    void actExecExecute();
    void actSampleExecute();
    void UpdateActions() override;

protected:
    void ShowPage(QWidget* activePage) override;
    [[nodiscard]] QStringList GrantScript() override;
    [[nodiscard]] QStringList RestoreAfterDrop() override;

private:
    void createControls();

    QPointer<TfrmSample> m_sample;
};

// Registers the window with the object list's open dispatcher and the hidden script writer
// of types 51 and 52 with the script output, and installs the shipped sample files.
void InstallSourceWindow();
