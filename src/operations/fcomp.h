#pragma once
// TfrmComp: compares the schema objects of two places (a connection, a database and a
// schema or all schemas each) and lists every object as equal, different or present on one
// side only; the objects of either side open from the list. Several may be open at once.
#include "operations/fcomp_model.h"
#include "operations/fcomp_sql.h"
#include "shell/qvforms.h"

#include <QPointer>

#include <array>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QMenu;
class QShowEvent;
class QToolBar;
class QToolButton;
class TListExport;
class TqvComboBox;
class TqvListView;

class TfrmComp final : public TqvForm {
    Q_OBJECT
public:
    // Both sides start on AOwner's connection.
    explicit TfrmComp(TfrmObject& AOwner);
    ~TfrmComp() override;
    // Builds and shows a new window (no search for an open one).
    static TfrmComp* ShowWindow(TfrmObject& AOwner);

    void cmbConnect1Change();
    void cmbConnect2Change();
    void cmbSchema1DropDown();
    void cmbSchema2DropDown();
    // The start checks, then the run.
    void btnExecClick();
    void btnExitClick();
    void pnlCompResize();
    void popObjectPopup();
    void mnuOpenClick();
    void mnuOpen1Click();
    void mnuOpen2Click();
    // The run: both sides' objects listed, paired and their scripts compared. Esc ends it
    // without a word; a failing query ends it and reaches the caller.
    void CompareObjects();

    // Side 2's connection window.
    TfrmObject* OwnerForm2() const { return FOwnerForm2; }

    void DBChange(QObject* Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    // The query of a side as the run builds it (its boxes, the type buttons, the options).
    [[nodiscard]] QString SetObjectSQL(int side) const;

    QWidget* pnlComp = nullptr;
    QGroupBox* grpOption = nullptr;
    QGroupBox* grpComp1 = nullptr;
    QGroupBox* grpComp2 = nullptr;
    QCheckBox* chkEqurl = nullptr;
    QCheckBox* chkNotEqurl = nullptr;
    QCheckBox* chkOnly1 = nullptr;
    QCheckBox* chkOnly2 = nullptr;
    QComboBox* cmbConnect1 = nullptr;
    QComboBox* cmbConnect2 = nullptr;
    QComboBox* cmbDBName1 = nullptr;
    QComboBox* cmbDBName2 = nullptr;
    TqvComboBox* cmbSchema1 = nullptr;
    TqvComboBox* cmbSchema2 = nullptr;
    QToolBar* pnlNewObj = nullptr;
    // In the order of CompPart: table, index, view, procedure, function, trigger, synonym,
    // sequence.
    std::array<QToolButton*, kCompPartCount> typeButtons{};
    QToolButton* btnSynonym = nullptr;
    QToolButton* btnSequence = nullptr;
    QToolBar* tolCmd = nullptr;
    QAction* actExec = nullptr;
    QAction* actExit = nullptr;
    TqvListView* lstComp = nullptr;
    QMenu* popObject = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuOpen1 = nullptr;
    QAction* mnuOpen2 = nullptr;
    // The result list's workbook and clipboard output ("出力(&P)").
    TListExport* output() const { return m_output; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    QGroupBox* createSide(int side);
    void createLayout();
    void connectSignals();
    void connectSideChange(int side);
    void schemaDropDown(int side);
    void openRows(bool side1, bool side2);
    void addRows(std::vector<CompareRow>&& rows);
    [[nodiscard]] CompParts buttonParts() const;

    QPointer<TfrmObject> FOwnerForm2;
    std::vector<QPointer<QWidget>> m_forms1;   // the connection window of each cmbConnect1 entry
    std::vector<QPointer<QWidget>> m_forms2;
    TListExport* m_output = nullptr;
    bool m_shown = false;
    bool m_starting = true;
};

// Registers the window as the opener of the main window's "actViewComp".
void InstallCompareWindow(TfrmMain& main);
