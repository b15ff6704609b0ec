/*
 * Turns numeric help commands into something on screen. ApplicationHelpCommand hands each command
 * to the one registered THTMLHelp, which looks for a topic file or a popup text in the help folder
 * and passes what it finds to an IHelpOpener, by default a text browser window created on first
 * use. The popup position is remembered between calls, so HELP_SETPOPUP_POS has to come before the
 * HELP_CONTEXTPOPUP it is meant for. Widgets carry their context number as a dynamic property, and
 * ShowWidgetHelp climbs the parents to find the one that applies.
 */
#include "core/widgets/qvhhelp.h"

#include "core/qvsub.h"
#include "core/widgets/qvsub_msg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QWhatsThis>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {
constexpr char kHelpContextProperty[] = "qvHelpContext";

// A QPointer turns null by itself when its object is destroyed, so a request that comes after that
// finds null and not a dangling pointer.
QPointer<THTMLHelp>& applicationHelp()
{
    static QPointer<THTMLHelp> help;
    return help;
}

constexpr QSize kHelpWindowSize(720, 560);

// Where the help window opens: centred in the free area of the screen the user works on,
// below the menu bar of the window the user works in, so that it hides none of its menus.
QRect helpWindowPlace(QSize size)
{
    // With a free area of 1920x1040 at the origin and a menu bar ending at y 60, the area left is
    // 980 high, and a 720x560 window lands at x 600, y 270.
    const QWidget* active = QApplication::activeWindow();
    const QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(QPoint(), size);
    QRect free = screen->availableGeometry();
    if (const auto* main = qobject_cast<const QMainWindow*>(active); main && main->menuWidget()) {
        const QWidget* bar = main->menuWidget();
        const int below = bar->mapToGlobal(QPoint(0, bar->height())).y();
        // A bar that ends outside the free area is ignored; moving the top past the bottom would
        // leave an invalid rectangle to centre in.
        if (below > free.top() && below < free.bottom())
            free.setTop(below);
    }
    // On a screen smaller than the wanted size the window shrinks to the free area.
    QRect place(QPoint(), size.boundedTo(free.size()));
    place.moveCenter(free.center());
    return place;
}

// The program's own help window: topics show without a desktop browser, and links between
// topics stay inside it. Esc and Ctrl+W close it, as they close the program's other windows.
class HelpWindowOpener : public IHelpOpener {
public:
    // The window has no parent to delete it, so the opener does. The QPointer is null if it was
    // never made or is already gone, and deleting null does nothing.
    ~HelpWindowOpener() override { delete m_window.data(); }

    void OpenTopic(const QString& file) override
    {
        // Closing merely hides the window, so later topics reuse it with the size and position the
        // user left it at; the placement below runs only for a new one.
        if (!m_window) {
            // Owned by no window: it stays usable while modal dialogs come and go.
            m_window = new QTextBrowser;
            m_window->setObjectName(u"frmHelp"_s);
            m_window->setWindowTitle(u"Quarvel ヘルプ"_s);
            // Links to web addresses go to the desktop's browser, while links between local topics
            // are followed in this window.
            m_window->setOpenExternalLinks(true);
            for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
                QObject::connect(new QShortcut(keys, m_window), &QShortcut::activated, m_window, &QWidget::close);
            const QRect place = helpWindowPlace(kHelpWindowSize);
            m_window->resize(place.size());
            m_window->move(place.topLeft());
        }
        m_window->setSource(QUrl::fromLocalFile(file));
        m_window->show();
        // The window may already be open behind others, where show() alone would not bring it
        // forward.
        m_window->raise();
        m_window->activateWindow();
    }

    void OpenPopup(const QString& text, const QPoint& pos) override { QWhatsThis::showText(pos, text); }

private:
    QPointer<QTextBrowser> m_window;
};

// The text after ".topic <id>" up to the next ".topic" line, blank lines at its ends dropped.
QString popupText(const QString& file, int id)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QStringList lines = QString::fromUtf8(in.readAll()).split(u'\n');
    QStringList text;
    bool inside = false;
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u".topic"_s, Qt::CaseInsensitive)) {
            // The next header ends the wanted block, so if a number occurs twice, its first block
            // is the one used.
            if (inside)
                break;
            bool ok = false;
            // 6 is the length of ".topic": ".topic 12" leaves "12". A failed toInt returns 0, so
            // without the ok test a malformed header would match id 0.
            inside = trimmed.mid(6).trimmed().toInt(&ok) == id && ok;
            continue;
        }
        if (inside)
            text.append(trimmed);
    }
    return text.join(u'\n').trimmed();
}
}

THTMLHelp::THTMLHelp(QObject* AOwner)
    : QObject(AOwner)
{
    // The newest instance takes over the requests, even while an older one still exists.
    applicationHelp() = this;
}

THTMLHelp::~THTMLHelp()
{
    // An older instance destroyed late must not unregister the newer one that has replaced it.
    if (applicationHelp() == this)
        applicationHelp() = nullptr;
}

// Takes ownership and destroys the previous opener, which for the default one also deletes its
// window. After a null opener the next request creates the default again.
void THTMLHelp::SetOpener(std::unique_ptr<IHelpOpener> opener)
{
    m_opener = std::move(opener);
}

void THTMLHelp::SetHelpFolder(const QString& folder)
{
    m_folder = folder;
}

IHelpOpener& THTMLHelp::opener()
{
    if (!m_opener)
        m_opener = std::make_unique<HelpWindowOpener>();
    return *m_opener;
}

QString THTMLHelp::helpFolder() const
{
    return FolderOrFallback(m_folder.isEmpty() ? ExeDir + u"help/"_s : m_folder, QString());
}

bool THTMLHelp::openTopic(const QString& file, bool reportMissing)
{
    const QString folder = helpFolder();
    // Plain concatenation: the folder text has to end with a separator.
    const QString path = folder + file;
    if (QFileInfo(path).isFile()) {
        opener().OpenTopic(path);
        return true;
    }
    // The folder is checked first, so that a missing help folder is not reported as a single
    // missing topic.
    if (reportMissing) {
        if (!QFileInfo(folder).isDir())
            MsgBox(u"ヘルプフォルダ %1 が見つかりません。"_s.arg(QDir::toNativeSeparators(folder)), MB_ICONERROR);
        else
            MsgBox(u"ヘルプトピック %1 が見つかりません。"_s.arg(QDir::toNativeSeparators(path)), MB_ICONERROR);
    }
    return false;
}

void THTMLHelp::openPopup(int id)
{
    // A popup that finds nothing shows nothing: the user only pointed at a control.
    const QString text = popupText(helpFolder() + u"cshelp.txt"_s, id);
    if (!text.isEmpty())
        opener().OpenPopup(text, FPopupPos);
}

bool THTMLHelp::OnApplicationHelp(int Command, qintptr Data, bool& CallHelp)
{
    CallHelp = false;
    const auto topicOf = [](qintptr context) { return QString::number(context) + u".html"_s; };
    switch (Command) {
    case HELP_CONTEXT:
        openTopic(topicOf(Data), true);
        break;
    case HELP_INDEX:
    case HELP_FINDER:
        openTopic(u"index.html"_s, true);
        break;
    case HELP_CONTEXTPOPUP:
        // A missing topic stays unreported here because the popup text is still to be tried.
        if (!openTopic(topicOf(Data), false))
            openPopup(static_cast<int>(Data));
        break;
    case HELP_SETPOPUP_POS:
        // The casts to 16 bits keep the sign, as screens left of or above the primary one have
        // negative coordinates: Data 0x0064FF38 gives x -200, y 100.
        FPopupPos = QPoint(static_cast<qint16>(Data & 0xFFFF), static_cast<qint16>((Data >> 16) & 0xFFFF));
        break;
    default:
        break;
    }
    return false;
}

// True means that an instance took the command, not that a topic was found; a missing topic also
// returns true.
bool ApplicationHelpCommand(int Command, qintptr Data)
{
    THTMLHelp* help = applicationHelp();
    if (!help)
        return false;
    bool callHelp = true;
    help->OnApplicationHelp(Command, Data, callHelp);
    return true;
}

bool ApplicationHelpContext(int Context)
{
    return ApplicationHelpCommand(HELP_CONTEXT, Context);
}

void SetHelpContext(QWidget* widget, int context)
{
    widget->setProperty(kHelpContextProperty, context);
}

int HelpContextOf(const QWidget* widget)
{
    // A widget whose property was never set yields an invalid QVariant, which toInt turns into 0,
    // the value for no context.
    return widget ? widget->property(kHelpContextProperty).toInt() : 0;
}

int EffectiveHelpContext(const QWidget* widget)
{
    // The window itself is still tested before the climb stops, so a control in a dialog gets the
    // dialog's context but never that of the window owning the dialog.
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (const int context = HelpContextOf(w))
            return context;
    }
    return 0;
}

void ShowWidgetHelp(const QWidget* widget)
{
    const int context = EffectiveHelpContext(widget);
    if (context)
        ApplicationHelpContext(context);
    else
        ApplicationHelpCommand(HELP_INDEX, 0);
}
