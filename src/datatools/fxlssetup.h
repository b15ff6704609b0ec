#pragma once
// TfrmXLSSetup: the modal window in which report definitions are created, changed, renamed
// and deleted, one tab per definition. The definition documents are its only store; the rules
// it applies (offered items, proposed names, enabling, the input check) live in
// fxlssetup_model, so this window only moves values between them and its controls.
#include "datatools/fxlssetup_model.h"

#include <QDialog>

#include <array>
#include <exception>
#include <functional>

class QAction;
class QButtonGroup;
class QGroupBox;
class QRadioButton;
class QTabBar;
class QToolBar;
class QToolButton;
class TfrmMain;
class TqvComboBox;
class TqvNumEdit;
class TqvStrEdit;
class TqvStringGrid;

class TfrmXLSSetup final : public QDialog {
    Q_OBJECT
public:
    // Shows the editor modally over the main window. Whatever happens, a failure included,
    // the main window's report menus are rebuilt from the definition folder afterwards.
    static void ShowWindow(TfrmMain& main);
    // Tests answer the form-file dialog: (start file, folder, filter) -> chosen path or "".
    using FormFileChooser = std::function<QString(const QString& file, const QString& folder, const QString& filter)>;
    static void SetFormFileChooser(FormFileChooser chooser);

    explicit TfrmXLSSetup(QWidget* owner = nullptr);
    ~TfrmXLSSetup() override;

    // One tab per definition file, the first selected and shown (a refused one is told and
    // shown empty).
    void ListDefinitions();
    // The selected tab's definition into the fields. Throws ReportDefinitionError or
    // TextFileError when it cannot be read; the fields are then left cleared.
    void LoadDefinition();
    // The input check, the write and a rename; false (the user told) when refused or failed.
    bool SaveDefinition();
    // The first input problem told, its field focused; false when there was one.
    bool InputCheck();
    void LoadWindowSize();
    void SaveWindowSize() const;

    // The commands as the user starts them.
    void actOkExecute();
    void actAddExecute();
    void actDeleteExecute();
    void actRefreshExecute();
    void btnXLSFileClick();
    void gridAdd(XlsGrid grid);
    void gridDelete(XlsGrid grid);
    void gridUp(XlsGrid grid);
    void gridDown(XlsGrid grid);

    [[nodiscard]] bool Changed() const { return m_changed; }
    [[nodiscard]] TqvStringGrid* grid(XlsGrid which) const;
    // The key of the chosen kind (OBJECT, TABLE, VIEW), empty without one.
    [[nodiscard]] QString typeKey() const;

    QToolBar* tolMain = nullptr;
    QAction* actOk = nullptr;
    QAction* actAdd = nullptr;
    QAction* actDelete = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actExit = nullptr;
    QTabBar* tabReport = nullptr;
    TqvComboBox* cmbDataType = nullptr;
    TqvStrEdit* txtName = nullptr;
    TqvStrEdit* txtXlsFile = nullptr;
    QToolButton* btnXLSFile = nullptr;
    TqvNumEdit* txtBodyTop = nullptr;
    TqvNumEdit* txtBodyCount = nullptr;
    QGroupBox* rdoOutputType = nullptr;
    QRadioButton* rdoFile = nullptr;
    QRadioButton* rdoSheet = nullptr;
    QGroupBox* grpHeader = nullptr;
    QGroupBox* grpBody1 = nullptr;
    QGroupBox* grpBody2 = nullptr;
    TqvStringGrid* grdHeaderCol = nullptr;
    TqvStringGrid* grdBodyCol1 = nullptr;
    TqvStringGrid* grdBodyCol2 = nullptr;

public slots:
    // Closing asks whether unsaved changes are to be registered.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One item grid with its group and its row commands.
    struct ItemGrid {
        XlsGrid which = XlsGrid::Header;
        QGroupBox* group = nullptr;
        TqvStringGrid* grid = nullptr;
        QAction* add = nullptr;
        QAction* remove = nullptr;
        QAction* up = nullptr;
        QAction* down = nullptr;
    };

    void createActions();
    void createLayout();
    [[nodiscard]] QWidget* createFields(QWidget* parent);
    [[nodiscard]] QGroupBox* createGridGroup(ItemGrid& g, const QString& title, const QString& prefix, int itemWidth);
    void connectSignals();
    void connectGrid(ItemGrid& g);

    [[nodiscard]] ItemGrid& itemGrid(XlsGrid which);
    [[nodiscard]] XlsSetupInput input() const;
    [[nodiscard]] QStringList captions() const;
    void clearFields();
    void showDefinition(const ReportDefinition& def);
    void cmbDataTypeSelect();
    void gridSetEditText(ItemGrid& g, int row, const QString& value);
    void setChanged();
    void updateActions();
    void updateRowActions(const ItemGrid& g);
    void selectTab(int index);
    void tabReportChange(int index);
    void moveToTab(int step);
    // LoadDefinition and ListDefinitions for a user's step: their failures are told here.
    void loadShown();
    void listShown();
    void tellReadFailure(const std::exception& e, const QString& whatFailed);

    std::array<ItemGrid, 3> m_grids;
    QButtonGroup* m_outputType = nullptr;
    QString m_typeKey;       // the kind the grids were last emptied for
    int m_shownTab = -1;     // the tab whose definition the fields show
    bool m_changed = false;
};

// Registers the editor as the main window's "レポート定義の登録(&R)".
void InstallReportSetup(TfrmMain& main);
