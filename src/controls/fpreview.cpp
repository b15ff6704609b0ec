/*
 * Paints a recorded page as a white sheet with a grey shadow and shows it in a modal window with
 * buttons for paging and zooming. ShowWindow draws the page, hides the main window while the
 * dialog runs and reports whether the print button closed it. Paging and zooming change only FPage
 * or FRate and then call DrawPage, which bounds the page number, renders through RenderPreviewPage
 * and lets updateActions disable what is no longer possible. The pages come from the shared
 * PrintRecorder, so they have to be recorded before the window opens.
 */
#include "controls/fpreview.h"

#include "controls/qvimagelist.h"
#include "controls/qvprinter.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvhhelp.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPreviewHelpContext = 20500;
constexpr int kWindowIcon = 99;
constexpr int kButtonWidth = 78;
constexpr double kMinRate = 0.5;
constexpr double kMaxRate = 2.0;
constexpr double kRateStep = 0.25;

// The tool bar's pictures: the program's picture set at button size.
const TqvImageList& buttonImages()
{
    static const TqvImageList images = [] {
        TqvImageList list(QSize(20, 20));
        list.addImages(ObjectImages());
        return list;
    }();
    return images;
}

}   // namespace

QImage RenderPreviewPage(const TqvPrinter& info, const TMetafileEx& page, double rate, double mmLeftMargin,
                         double mmTopMargin)
{
    const double scale = rate * info.PrinterToScreenRate();
    const QSize paper(info.PaperSize().Width, info.PaperSize().Height);
    // The extra 150 dots are 50 before the sheet, 50 by which the shadow sticks out and 50 after
    // it. Paper 1000 dots wide at scale 0.5 gives (1000 + 150) * 0.5 = 575 pixels, with the sheet
    // from 25 to 525 and the shadow ending at 550. At least one pixel is kept each way, because
    // QPainter cannot paint on an empty image.
    QImage image(qMax(1, qRound((paper.width() + 150) * scale)), qMax(1, qRound((paper.height() + 150) * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter canvas(&image);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    canvas.scale(scale, scale);
    canvas.fillRect(QRect(QPoint(100, 100), paper), QColor(128, 128, 128));
    QPen outline(Qt::black);
    outline.setCosmetic(true);
    canvas.setPen(outline);
    canvas.setBrush(Qt::white);
    canvas.drawRect(QRect(QPoint(50, 50), paper));
    // A margin smaller than the printer's own is raised to it: with a printer margin of 60 dots
    // and a wish worth 40, the page starts 60 dots inside the sheet, at 110.
    const int x = qMax(info.LeftMargin(), info.MMToDPIX(mmLeftMargin));
    const int y = qMax(info.TopMargin(), info.MMToDPIY(mmTopMargin));
    page.Draw(canvas, QPointF(50 + x, 50 + y));
    return image;
}

bool TfrmPreview::ShowWindow()
{
    QWidget* host = PrintHostWindow();
    TfrmPreview preview(host);
    preview.DrawPage();
    if (host) {
        preview.setGeometry(host->geometry());
        preview.setWindowState(host->windowState());
    }
    // The main window comes back whatever ends the preview.
    struct ShowHost {
        QWidget* host;
        ~ShowHost()
        {
            if (host)
                host->setVisible(true);
        }
    } showHost{host};
    if (host)
        host->setVisible(false);
    // showHost is destroyed before preview, so the main window is visible again before the dialog
    // goes away.
    return preview.exec() == QDialog::Accepted;
}

TfrmPreview::TfrmPreview(QWidget* owner) : QDialog(owner)
{
    setObjectName(u"frmPreview"_s);
    setWindowTitle(u"印刷プレビュー"_s);
    setWindowIcon(ObjectImages().icon(kWindowIcon));
    SetHelpContext(this, kPreviewHelpContext);
    createActions();
    createLayout();
}

TfrmPreview::~TfrmPreview() = default;

void TfrmPreview::createActions()
{
    struct Def {
        // Address of the member that receives the action; the members are still null when the
        // table is built.
        QAction** action;
        const char16_t* name;
        const char16_t* caption;
        const char16_t* hint;
        int image;
    };
    const Def defs[] = {
        {&m_actPrint, u"actPrint", u"印刷(&P)", u"印刷|ダイアグラムを印刷します。", 98},
        {&m_actPrevPage, u"actPrevPage", u"前頁(&R)", u"前頁|前のページを表示します。", 32},
        {&m_actNextPage, u"actNextPage", u"次頁(&N)", u"次頁|次のページを表示します。", 33},
        {&m_actZoomUp, u"actZoomUp", u"拡大(&U)", u"拡大|印刷イメージを拡大します。", 100},
        {&m_actZoomDown, u"actZoomDown", u"縮小(&D)", u"縮小|印刷イメージを縮小します。", 101},
        {&m_actExit, u"actExit", u"終了(&X)", u"終了|プレビュー画面を閉じます。", 42},
    };
    for (const Def& d : defs) {
        auto* action = new QAction(QString::fromUtf16(d.caption), this);
        action->setObjectName(QString::fromUtf16(d.name));
        const QString hint = QString::fromUtf16(d.hint);
        action->setToolTip(hint.section(u'|', 0, 0));
        action->setStatusTip(hint.section(u'|', 1));
        action->setIcon(buttonImages().icon(d.image));
        *d.action = action;
    }
    connect(m_actPrint, &QAction::triggered, this, &QDialog::accept);
    connect(m_actExit, &QAction::triggered, this, &QDialog::reject);
    connect(m_actNextPage, &QAction::triggered, this, [this] {
        // No bounds check is needed here: DrawPage brings FPage back into range before using it.
        ++FPage;
        DrawPage();
    });
    connect(m_actPrevPage, &QAction::triggered, this, [this] {
        --FPage;
        DrawPage();
    });
    connect(m_actZoomUp, &QAction::triggered, this, [this] {
        FRate = qMin(kMaxRate, FRate + kRateStep);
        DrawPage();
    });
    connect(m_actZoomDown, &QAction::triggered, this, [this] {
        FRate = qMax(kMinRate, FRate - kRateStep);
        DrawPage();
    });
}

void TfrmPreview::createLayout()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_tolCmd = new QToolBar(this);
    m_tolCmd->setObjectName(u"tolCmd"_s);
    m_tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_tolCmd->setIconSize(QSize(20, 20));
    for (QAction* action : {m_actPrint, m_actPrevPage, m_actNextPage, m_actZoomUp, m_actZoomDown, m_actExit}) {
        m_tolCmd->addAction(action);
        if (QWidget* button = m_tolCmd->widgetForAction(action))
            button->setFixedWidth(kButtonWidth);
    }
    m_scrPreview = new QScrollArea(this);
    m_scrPreview->setObjectName(u"scrPreview"_s);
    m_scrPreview->setAlignment(Qt::AlignCenter);
    m_imgPreview = new QLabel(m_scrPreview);
    m_imgPreview->setObjectName(u"imgPreview"_s);
    m_scrPreview->setWidget(m_imgPreview);
    column->addWidget(m_tolCmd);
    column->addWidget(m_scrPreview, 1);
}

void TfrmPreview::DrawPage()
{
    PrinterInfo.Refresh();
    const TqvPrintdata& recorder = PrintRecorder();
    // With no pages recorded the inner qMax keeps the upper bound at 1, as qBound needs a maximum
    // not below its minimum; the picture then stays as it was.
    FPage = qBound(1, FPage, qMax(1, recorder.PageCount()));
    if (recorder.PageCount() > 0) {
        const QImage image = RenderPreviewPage(PrinterInfo, recorder.Pages(FPage - 1), FRate,
                                               PrintOption.MMLeftMargin, PrintOption.MMTopMargin);
        m_imgPreview->setPixmap(QPixmap::fromImage(image));
        // A scroll area does not resize its widget by default, so the label must take the image's
        // size itself for the scroll bars to follow the zoom.
        m_imgPreview->resize(image.size());
    }
    updateActions();
}

void TfrmPreview::updateActions()
{
    const int count = PrintRecorder().PageCount();
    m_actNextPage->setEnabled(FPage < count);
    m_actPrevPage->setEnabled(FPage > 1);
    m_actZoomUp->setEnabled(FRate < kMaxRate);
    m_actZoomDown->setEnabled(FRate > kMinRate);
}
