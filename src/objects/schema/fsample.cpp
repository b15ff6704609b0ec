/*
 * Shows a sample text file in a read-only tool window that belongs to one source window.
 * ShowWindow is the way in: it takes the source window's present sample window or makes one, finds
 * the file by object type and server kind, and loads the text anew on each call. Size and state
 * are read from the settings during construction and written back by the destructor.
 */
#include "objects/schema/fsample.h"

#include "controls/qvcmdbar.h"
#include "controls/qvmemo.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/qvsub_file.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/fsource_build.h"
#include "objects/schema/fsample_model.h"
#include "objects/schema/fsource.h"
#include "platform/settings/settingsstore.h"
#include "platform/text/textcodec.h"
#include "shell/fmain.h"

#include <QAction>
#include <QCursor>
#include <QFile>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kPlacementKey = u"GUI\\SAMPLE"_s;
// These numbers are stored as WindowState, so changing one would misread settings already saved.
constexpr int kNormal = 0;
constexpr int kMinimized = 1;
constexpr int kMaximized = 2;

} // namespace

TfrmSample::TfrmSample(TfrmSource& owner, int objType) : TqvForm(&owner)
{
    // Owned by the source window, which frees it with itself; a tool window stays in front.
    setParent(&owner, Qt::Tool | Qt::WindowStaysOnTopHint);
    setObjectName(u"frmSample"_s);
    // Type 52 gives the function title; any other type counts as a procedure.
    const ModuleKind kind = objType == 52 ? ModuleKind::Function : ModuleKind::Procedure;
    setWindowTitle(ModuleTypeWord(kind) + u" - サンプル"_s);
    SetObjectIcon(99);
    resize(560, 420);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    tolCmd = new TqvCommandBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    actExit = new QAction(u"終了(&X)"_s, this);
    actExit->setObjectName(u"btnExit"_s);
    actExit->setIcon(mainForm().imgButton().icon(42));
    tolCmd->addAction(actExit);
    layout->addWidget(tolCmd);
    txtSample = new TqvMemo(this);
    txtSample->setObjectName(u"txtSample"_s);
    txtSample->setReadOnly(true);
    layout->addWidget(txtSample, 1);
    connect(actExit, &QAction::triggered, this, [this] { close(); });

    FormCreate();   // the editor takes the editor settings (a fixed-pitch font)
    loadPlacement();
}

TfrmSample::~TfrmSample()
{
    savePlacement();
}

QString TfrmSample::SampleFile(const TfrmSource& owner, int objType)
{
    // Without an owner form the file for a server other than Azure is taken.
    const bool azure = owner.OwnerForm() && owner.OwnerForm()->IsAzure();
    return AppDataDir + SampleFileName(objType, azure);
}

TfrmSample* TfrmSample::ShowWindow(TfrmSource& owner, int objType)
{
    QPointer<TfrmSample> window = owner.SampleWindow();
    // A QPointer turns null when its window is deleted, so this covers the first call as well as
    // one after the window was closed and freed.
    if (!window) {
        window = new TfrmSample(owner, objType);
        owner.SetSampleWindow(window);
    }
    const QString file = SampleFile(owner, objType);
    if (!QFile::exists(file)) {
        MsgBox(u"ファイルが見つかりません。"_s, MB_ICONWARNING);
        window->close();
        delete window.data();   // a window never shown is not freed by its close
        return nullptr;
    }
    window->txtSample->setText(readTextFile(file, OptionEncoding()));
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void TfrmSample::loadPlacement()
{
    int state = kNormal;
    // The present size, set by the constructor, is the fallback where no width or height is
    // stored.
    QSize size = this->size();
    if (Registry && Registry->OpenKeyReadOnly(RegistryPath(kPlacementKey))) {
        state = Registry->GetInteger(u"WindowState"_s, kNormal);
        size = QSize(Registry->GetInteger(u"Width"_s, size.width()), Registry->GetInteger(u"Height"_s, size.height()));
        Registry->CloseKey();
    }
    if (state == kMaximized) {
        setWindowState(Qt::WindowMaximized);
        return;
    }
    // A minimised window would open out of sight: it opens normal. The stored place is not
    // used: the window opens where the user clicked, its title bar under the mouse.
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    resize(size);
    // With the mouse at 500, 300 and a title bar 30 pixels high, the window goes to 470, 270.
    move(QCursor::pos() - QPoint(caption, caption));
}

void TfrmSample::savePlacement()
{
    if (!Registry)
        return;
    const int state = isMaximized() ? kMaximized : isMinimized() ? kMinimized : kNormal;
    // This runs inside the destructor, where an escaping exception would end the program.
    try {
        if (!Registry->OpenKey(RegistryPath(kPlacementKey), true))
            return;
        Registry->WriteInteger(u"WindowState"_s, state);
        // A maximised or minimised window writes only its state, so the stored width and height
        // stay those of the last window closed in its normal state.
        if (state == kNormal) {
            Registry->WriteInteger(u"Left"_s, x());
            Registry->WriteInteger(u"Top"_s, y());
            Registry->WriteInteger(u"Width"_s, width());
            Registry->WriteInteger(u"Height"_s, height());
        }
        Registry->CloseKey();
    } catch (const SettingsError&) {
        // Kept in memory: the program's save at exit writes it.
    }
}
