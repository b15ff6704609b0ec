#pragma once
// TfrmMatrix: the cross-reference matrix of the objects selected in an object list window:
// what uses them, what they use, and which columns of which types they hold, one page each
// over one grid. Several may be open at once.
#include "operations/fmatrix_load.h"
#include "shell/qvforms.h"

#include <array>

class QAction;
class QMenu;
class QShowEvent;
class QTabWidget;
class QToolBar;
class TqvStringGrid;

class TfrmMatrix final : public TqvForm {
    Q_OBJECT
public:
    // Builds the window without reading anything.
    explicit TfrmMatrix(TfrmObject& AOwner);
    ~TfrmMatrix() override;
    // Builds, reads and shows a new window; a failing first read leaves no window and
    // reaches the caller.
    static TfrmMatrix* ShowWindow(TfrmObject& AOwner);

    // Reads the owner's selection anew into the grid of the shown page. A failing query ends
    // it with the rows so far and without fixed headers, and reaches the caller.
    void Reload(QObject* Sender) override;
    void pagMatrixChange();
    void actExcelExecute();
    void actCopyExecute();
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    // The page shown: UsedBy, Uses or Fields.
    [[nodiscard]] MatrixPage page() const;
    // Every row of the grid, header rows and columns included.
    [[nodiscard]] std::vector<QStringList> gridRows() const;
    // The selected objects of the owner's list, in list order.
    [[nodiscard]] std::vector<MatrixItem> selectedItems() const;

    QMenu* MergedMenu() const override { return mnuMatrix; }

    QToolBar* tolCmd = nullptr;
    QTabWidget* pagMatrix = nullptr;
    std::array<QWidget*, 3> pages{};   // tabObject2, tabObject1, tabField
    TqvStringGrid* grdMatrix = nullptr;
    QMenu* mnuMatrix = nullptr;
    QMenu* popOutput = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actOutput = nullptr;
    QAction* actExcel = nullptr;
    QAction* actCopy = nullptr;
    QAction* actExit = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createActions();
    void createLayout();
    void showGrid(const MatrixGrid& grid, bool fixHeaders);
    void drawCell(QPainter* painter, int col, int row, const QRect& rect) const;

    bool m_shown = false;
    bool m_reloading = false;
};

// Registers the object list's "actMatrix" command.
void InstallMatrixWindow();
