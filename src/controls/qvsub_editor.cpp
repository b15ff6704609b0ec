/*
 * Turns the font names and sizes held in the settings into fonts this system has, and applies them
 * with the other editor options to controls. ApplyOptionFont chooses the treatment by the
 * control's type: text editors take the shared editor properties, data grids the data font. The
 * popup menu is shared state that a memo receives only if it was set before the options are
 * applied. InstallEditorOptionSteps hands the load and save functions over as callbacks.
 */
#include "controls/qvsub_editor.h"

#include "controls/qvgrid.h"
#include "core/qvsub.h"
#include "core/qvsub_reserve.h"
#include "core/qvsub_shortcut.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>

#include <span>

using namespace Qt::StringLiterals;

namespace {

// Does not own the menu; the pointer turns null when the menu is destroyed.
QPointer<QMenu> s_popEditor;

// The Japanese system fonts settings name, monospaced (the stored defaults) and
// proportional, and the installed fonts that stand in for each kind, best first.
const QString kJapaneseDefaults[] = {kDefaultFontName, u"MS Gothic"_s};
const QString kCjkMonospace[] = {u"Noto Sans Mono CJK JP"_s, u"IPAGothic"_s};
const QString kJapaneseProportional[] = {u"ＭＳ Ｐゴシック"_s, u"MS PGothic"_s, u"MS UI Gothic"_s, u"メイリオ"_s,
                                         u"Meiryo"_s,        u"Meiryo UI"_s,  u"游ゴシック"_s,   u"Yu Gothic"_s};
const QString kCjkProportional[] = {u"Noto Sans CJK JP"_s, u"IPAPGothic"_s};

QString firstInstalled(std::span<const QString> families)
{
    for (const QString& family : families) {
        if (QFontDatabase::hasFamily(family))
            return family;
    }
    return QString();
}

bool validPointSize(int size)
{
    return size >= 1 && size <= 200;
}

QFont fixedFont(const QString& storedName, int pointSize)
{
    QFont font(ResolveFontFamily(storedName));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // A size the settings cannot give the font keeps the default of those settings.
    font.setPointSize(validPointSize(pointSize) ? pointSize : 10);
    return font;
}

void applyToMemo(IMemoOptions& memo, const TqvMemoProp& prop)
{
    memo.AssignProp(prop);
    if (QMenu* popup = EditorPopupMenu())
        memo.SetEditorPopupMenu(popup);
    memo.SetMacroList(MacroList);
    memo.SetWriteBOM(false);
    // Read back after AssignProp, so a caret setting changed by that call becomes the default too.
    memo.SetDefaultCaretFreeCaret(memo.CaretFreeCaret());
    memo.SetCodeAssist(EditorOption.CodeAssistCallOfDot, EditorOption.CodeAssistDelayShow,
                       EditorOption.CodeAssistDelayTime);
    memo.SetKeyDownAltKey(false);
}

void applyDataFont(QWidget* control, IDataFontGrid* grid)
{
    const QFont font = DataFont();
    if (!grid) {
        control->setFont(font);
        return;
    }
    grid->SetDataFont(font);
    if (grid->HasDefaultColWidth()) {
        const QFontMetrics metrics(font, control);
        // The width of DataColWidthH letters "A" in the data font; a negative count is taken as 0.
        grid->SetDefaultColWidth(metrics.horizontalAdvance(QString(qMax(0, Option.DataColWidthH), u'A')));
    }
}

} // namespace

QString ResolveFontFamily(const QString& storedName)
{
    if (!storedName.isEmpty() && QFontDatabase::hasFamily(storedName))
        return storedName;
    QString standIn;
    if (std::ranges::find(kJapaneseDefaults, storedName) != std::end(kJapaneseDefaults))
        standIn = firstInstalled(kCjkMonospace);
    else if (std::ranges::find(kJapaneseProportional, storedName) != std::end(kJapaneseProportional))
        standIn = firstInstalled(kCjkProportional);
    return standIn.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont).family() : standIn;
}

QString PickedFontName(const QString& storedName, const QString& picked)
{
    return picked == ResolveFontFamily(storedName) ? storedName : picked;
}

QFont EditorFont(const TqvMemoProp& prop)
{
    QFont font = fixedFont(prop.Font.Name, prop.Font.Size);
    // Replaces the fixed pitch set by fixedFont with the editor's own setting; the typewriter
    // style hint stays.
    font.setFixedPitch(prop.Font.FixedPitch);
    return font;
}

QFont DataFont()
{
    return fixedFont(Option.DataFontName, Option.DataFontSize);
}

void SetEditorPopupMenu(QMenu* menu)
{
    s_popEditor = menu;
}

QMenu* EditorPopupMenu()
{
    return s_popEditor.data();
}

void ApplyOptionFont(QWidget* control)
{
    if (!control)
        return;
    const TqvMemoProp& prop = SharedEditorProp();
    // The first matching type wins, so the order matters: a QPlainTextEdit gets only the font and
    // text colour even if it also implements IMemoOptions, and a TqvStringGrid never reaches the
    // data font branches.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        memo->setFont(EditorFont(prop));
        if (const QColor text = QColorFromTColor(prop.Font.Color); text.isValid()) {
            QPalette palette = memo->palette();
            palette.setColor(QPalette::Text, text);
            memo->setPalette(palette);
        }
    } else if (auto* editor = dynamic_cast<IMemoOptions*>(control)) {
        applyToMemo(*editor, prop);
    } else if (auto* grid = qobject_cast<TqvStringGrid*>(control)) {
        grid->setGridMode(geAccess);
    } else if (auto* dataGrid = dynamic_cast<IDataFontGrid*>(control)) {
        applyDataFont(control, dataGrid);
    } else if (qobject_cast<QTableWidget*>(control)) {
        applyDataFont(control, nullptr);
    }
}

void InstallEditorOptionSteps()
{
    TqvOptionSteps steps;
    steps.LoadShortcut = LoadShortcuts;
    steps.LoadReserve = LoadReserveWords;
    // SharedEditorProp() is called when the step runs, not when it is installed.
    steps.LoadEditor = [] { LoadEditorOptions(SharedEditorProp()); };
    steps.SaveShortcut = SaveShortcuts;
    steps.SaveEditor = [] { SaveEditorOptions(SharedEditorProp()); };
    steps.SaveReserve = SaveReserveWords;
    SetEditorOptionSteps(std::move(steps));
}
