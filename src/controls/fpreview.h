#pragma once
// The preview of the recorded pages: one page at a time on a sheet with its shadow, zoomed
// between half and double size.
#include <QDialog>
#include <QImage>

class QAction;
class QLabel;
class QScrollArea;
class QToolBar;
class TMetafileEx;
class TqvPrinter;

// The sheet of paper with its shadow and the page at the chosen margins, as the preview
// shows it at zoom rate: printer dots become screen pixels of life size at rate 1.0.
[[nodiscard]] QImage RenderPreviewPage(const TqvPrinter& info, const TMetafileEx& page, double rate,
                                       double mmLeftMargin, double mmTopMargin);

class TfrmPreview final : public QDialog {
    Q_OBJECT
public:
    // Shows the recorder's pages modally while the main window hides; true when the user
    // chose to print.
    static bool ShowWindow();

    ~TfrmPreview() override;

    [[nodiscard]] int Page() const { return FPage; }
    [[nodiscard]] double Rate() const { return FRate; }

private:
    explicit TfrmPreview(QWidget* owner);

    void createActions();
    void createLayout();
    void DrawPage();
    void updateActions();

    int FPage = 1;
    double FRate = 1.0;
    QToolBar* m_tolCmd = nullptr;
    QScrollArea* m_scrPreview = nullptr;
    QLabel* m_imgPreview = nullptr;
    QAction* m_actPrint = nullptr;
    QAction* m_actPrevPage = nullptr;
    QAction* m_actNextPage = nullptr;
    QAction* m_actZoomUp = nullptr;
    QAction* m_actZoomDown = nullptr;
    QAction* m_actExit = nullptr;
};
