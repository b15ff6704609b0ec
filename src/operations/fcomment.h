#pragma once
// TfrmComment: every comment line in the scripts of the programs selected in an object list
// window, for reviewing forgotten comments and comment conventions. Several may be open.
#include "operations/fcomment_model.h"
#include "shell/qvforms.h"

struct ExportTable;
class QAction;
class QLabel;
class QMenu;
class QShowEvent;
class QResizeEvent;
class QPainter;
class QStyleOptionViewItem;
class TqvCommandBar;
class TqvStringGrid;

class TfrmComment final : public TqvForm {
    Q_OBJECT
public:
    // Builds the window over the owner's selection, without reading anything.
    explicit TfrmComment(TfrmObject& AOwner);
    ~TfrmComment() override;
    // Builds, reads and shows a new window; a failing first read leaves no window and
    // reaches the caller.
    static TfrmComment* ShowWindow(TfrmObject& AOwner);

    // Writes each program's script anew and lists its comment lines, until Esc.
    void Reload(QObject* Sender) override;
    // Brings the current row's program forward on its source page, at the row's line.
    void mnuSourceClick();
    void actExcelExecute();
    void actCopyExecute();
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    [[nodiscard]] const std::vector<CommentProgram>& programs() const { return m_programs; }
    [[nodiscard]] const std::vector<CommentRow>& rows() const { return m_rows; }
    // The runs the comment cell of a data row is painted with.
    [[nodiscard]] const std::vector<PaintSegment>& segments(int gridRow) const;

    QMenu* MergedMenu() const override { return mnuComment; }

    TqvCommandBar* tolCmd = nullptr;
    QLabel* lblDescription = nullptr;
    TqvStringGrid* grdComment = nullptr;
    QMenu* mnuComment = nullptr;
    QMenu* popOutput = nullptr;
    QMenu* popComment = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actOutput = nullptr;
    QAction* actExcel = nullptr;
    QAction* actCopy = nullptr;
    QAction* actExit = nullptr;
    QAction* mnuSource = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    void createLayout();
    void showRows();
    void fitCommentColumn();
    [[nodiscard]] ExportTable exportTable() const;
    void drawCell(QPainter* painter, int col, int row, const QStyleOptionViewItem& option) const;
    [[nodiscard]] QWidget* sourceWindow(const CommentProgram& program);

    std::vector<CommentProgram> m_programs;
    std::vector<CommentRow> m_rows;
    std::vector<std::vector<PaintSegment>> m_segments;   // per row, computed once per reload
    bool m_shown = false;
};

// Registers the object list's "actComment" command.
void InstallCommentWindow();
