#pragma once
// The program's help: HTML topics in the help folder beside the program, one per help
// context ("<context>.html", "index.html" the default topic), and short popup texts by number
// in its "cshelp.txt" (".topic <number>" lines, each followed by its text).
//
// Help requests use the classic help commands. Every window asks through
// ApplicationHelpCommand; the one THTMLHelp of the main window answers while it exists.
#include <QObject>
#include <QPoint>
#include <QString>

#include <memory>

class QWidget;

inline constexpr int HELP_CONTEXT = 1;
inline constexpr int HELP_INDEX = 3;
inline constexpr int HELP_CONTEXTPOPUP = 8;
inline constexpr int HELP_FINDER = 11;
inline constexpr int HELP_SETPOPUP_POS = 13;

// Shows what a help request found: a topic file, or a popup text at a screen position.
class IHelpOpener {
public:
    virtual ~IHelpOpener() = default;
    virtual void OpenTopic(const QString& file) = 0;
    virtual void OpenPopup(const QString& text, const QPoint& pos) = 0;
};

class THTMLHelp : public QObject {
public:
    // Takes over the application's help requests; touches no file until the first one.
    explicit THTMLHelp(QObject* AOwner = nullptr);
    ~THTMLHelp() override;

    // One help request: HELP_CONTEXT opens the topic of context Data, HELP_INDEX and
    // HELP_FINDER the default topic, HELP_CONTEXTPOPUP the topic of Data or else its popup
    // text at the position the last HELP_SETPOPUP_POS gave (x in the low, y in the next 16
    // bits of Data). Other commands do nothing. A missing folder or topic is reported in an
    // error box. Always returns false; CallHelp becomes false, nothing else needs to answer.
    bool OnApplicationHelp(int Command, qintptr Data, bool& CallHelp);

    // Where topics and popups show; by default the program's help window and a "What's
    // This" popup.
    void SetOpener(std::unique_ptr<IHelpOpener> opener);
    // The help folder; by default ExeDir + "help/", taken at each request.
    void SetHelpFolder(const QString& folder);

private:
    QString helpFolder() const;
    bool openTopic(const QString& file, bool reportMissing);
    void openPopup(int id);
    IHelpOpener& opener();

    QString m_folder;
    QPoint FPopupPos;
    std::unique_ptr<IHelpOpener> m_opener;
};

// The application's help event: passes the request to the THTMLHelp that exists, if any.
// Returns whether one handled it.
bool ApplicationHelpCommand(int Command, qintptr Data);
bool ApplicationHelpContext(int Context);

// A widget's help context (0 for none); windows and controls that have a topic set one.
void SetHelpContext(QWidget* widget, int context);
[[nodiscard]] int HelpContextOf(const QWidget* widget);
// The help context that applies to a widget: its own, else that of the nearest parent that
// has one, up to its window; 0 when none has.
[[nodiscard]] int EffectiveHelpContext(const QWidget* widget);
// What F1 and a dialog's help button open: the topic of EffectiveHelpContext, or the
// default topic when there is no context.
void ShowWidgetHelp(const QWidget* widget);
