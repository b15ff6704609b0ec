/*
 * Implements what the search and replace dialogs share, and the search dialog itself. run copies
 * the caller's values into the form, places it and shows it modally; showing it loads the stored
 * settings, and an action button ends it through closeWith, which saves the input. Execute then
 * reads the results from the closed form. Settings go through the one shared Registry object, a
 * key at a time. Option boxes and position are kept per dialog, while the search history and two
 * flags are common to both.
 */
#include "controls/hschfm.h"

#include "core/qvsub.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvsub_gui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Every value of these keys is text: numbers in decimal, flags "0" or "1"; anything else
// reads as the default.
// Empty when the key being read does not exist.
QString readText(const QString& name)
{
    return Registry->HasCurrentKey() ? Registry->GetString(name, QString()) : QString();
}

// Blanks around the digits are accepted, so " 12 " gives 12; empty or other text gives def.
int readNumber(const QString& name, int def)
{
    bool ok = false;
    const int v = readText(name).trimmed().toInt(&ok);
    return ok ? v : def;
}

bool readFlag(const QString& name)
{
    return readNumber(name, 0) != 0;
}

void writeFlag(const QString& name, bool value)
{
    Registry->WriteString(name, value ? u"1"_s : u"0"_s);
}

// Takes the keys one at a time on the shared registry object and saves on the way out.
class KeyScope {
public:
    // Reading never creates a key.
    KeyScope(const QString& path, bool write)
    {
        // The shared object has one current key, so two scopes must not overlap; callers close one
        // in a block of its own before opening the next. After a failed read-only open no key is
        // left current, which is what readText tests for.
        if (write)
            Registry->OpenKey(path, true);
        else if (!Registry->OpenKeyReadOnly(path))
            Registry->CloseKey();
    }
    ~KeyScope()
    {
        // A failed write stays in memory; the next save of the settings reports it.
        try {
            // An exception leaving a destructor can end the program, so none is let out.
            Registry->CloseKey();
        } catch (...) {
        }
    }
    // A copy would close the key a second time, possibly under a later scope.
    KeyScope(const KeyScope&) = delete;
    KeyScope& operator=(const KeyScope&) = delete;
};

}   // namespace

QString TfrmEditSearchBase::ProductPart(const QString& programFileName)
{
    // Only the file name counts, not its folder: "/qvl3r/qvl3" gives QVL3.
    return QFileInfo(programFileName).fileName().contains(u"qvl3r"_s) ? u"QVL3R"_s : u"QVL3"_s;
}

QString TfrmEditSearchBase::EditorKey(const QString& product, const QString& dialogKey)
{
    return u"\\Software\\Tolvaris\\"_s + product + u"\\EDITOR\\"_s + dialogKey;
}

void TfrmEditSearchBase::AddToHistory(QStringList& history, const QString& text)
{
    if (text.isEmpty())
        return;
    // Moving a known text to the front keeps the list free of duplicates: a, b, c with c added
    // becomes c, a, b. The oldest entries fall off the end.
    history.removeOne(text);
    history.prepend(text);
    while (history.size() > kHistoryMax)
        history.removeLast();
}

TfrmEditSearchBase::TfrmEditSearchBase(const QString& dialogKey, QWidget* parent)
    : QDialog(parent), QV_VER(ProductPart(QCoreApplication::applicationFilePath())), m_dialogKey(dialogKey)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    lblSearch = new QLabel(u"検索する文字列(&T):"_s, this);
    cmbSearch = new QComboBox(this);
    cmbSearch->setEditable(true);
    cmbSearch->setMaxVisibleItems(16);
    // The combo box must not add entries itself; AddToHistory decides order, duplicates and
    // length.
    cmbSearch->setInsertPolicy(QComboBox::NoInsert);
    cmbSearch->setMinimumWidth(260);
    lblSearch->setBuddy(cmbSearch);
    grpOption = new QGroupBox(u"オプション"_s, this);
    chkMatchCase = new QCheckBox(u"大/小文字の区別(&C)"_s, grpOption);
    chkWholeWord = new QCheckBox(u"単語単位で探す(&W)"_s, grpOption);
    chkIncludeCRLF = new QCheckBox(u"改行・スペースを無視(&L)"_s, grpOption);
    chkNotFindMsg = new QCheckBox(u"見つからない時にメッセージを表示する"_s, grpOption);
    chkResearch = new QCheckBox(u"先頭（末尾）から再検索する"_s, grpOption);
    auto* options = new QVBoxLayout(grpOption);
    for (QCheckBox* box : {chkMatchCase, chkWholeWord, chkIncludeCRLF, chkNotFindMsg, chkResearch})
        options->addWidget(box);
    // The derived dialogs give these two buttons their captions, places and actions; only
    // cancelling is the same for both.
    btnFindPrev = new QPushButton(this);
    btnFindNext = new QPushButton(this);
    btnCancel = new QPushButton(u"キャンセル"_s, this);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    m_grid = new QGridLayout(this);
    m_grid->addWidget(lblSearch, 0, 0);
    m_grid->addWidget(cmbSearch, 0, 1);
    // Row 9 leaves the rows above free for what a derived dialog adds, and row 10 takes up spare
    // height.
    m_grid->addWidget(grpOption, 9, 0, 1, 2);
    m_grid->setColumnStretch(1, 1);
    m_grid->setRowStretch(10, 1);
}

QString TfrmEditSearchBase::key(const QString& sub) const
{
    const QString base = EditorKey(QV_VER, m_dialogKey);
    return sub.isEmpty() ? base : base + u'\\' + sub;
}

void TfrmEditSearchBase::LoadPosition()
{
    int top = 0, left = 0;
    {
        const KeyScope scope(key(), false);
        top = readNumber(u"Top"_s, 0);
        left = readNumber(u"Left"_s, 0);
    }
    // The dialog has not been shown yet, so its size is settled here for the calculations below.
    adjustSize();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->availableVirtualGeometry() : QRect(0, 0, 1024, 768);
    // 0, 0 also stands for "nothing stored", so the dialog is centred: 500 x 300 on a 1920 x 1080
    // screen goes to 710, 390.
    if (top == 0 && left == 0 && screen) {
        left = (screen->geometry().width() - width()) / 2;
        top = (screen->geometry().height() - height()) / 2;
    }
    // A position stored while a larger desktop was attached is pulled back inside.
    if (left > desktop.width())
        left = desktop.width() - width() - 32;
    // With a desktop 1080 high, a stored top of 1300 and a height of 300, the dialog moves to 1080
    // - 300 - 32 = 748.
    if (top > desktop.height())
        top = desktop.height() - height() - 32;
    move(left, top);
}

void TfrmEditSearchBase::SavePosition()
{
    const KeyScope scope(key(), true);
    Registry->WriteString(u"Top"_s, QString::number(y()));
    Registry->WriteString(u"Left"_s, QString::number(x()));
}

QStringList TfrmEditSearchBase::readHistory(const QString& path)
{
    const KeyScope scope(path, false);
    // The text ends with a line break, so splitting leaves an empty last entry: "a\r\nb\r\n" gives
    // a, b and "". A missing value gives a single empty entry. The loop removes both.
    QStringList lines = readText(u"Text"_s).split(u"\r\n"_s);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.mid(0, kHistoryMax);
}

void TfrmEditSearchBase::writeHistory(const QString& path, const QStringList& history)
{
    const KeyScope scope(path, true);
    QString text;
    for (const QString& line : history)
        text += line + u"\r\n"_s;
    Registry->WriteString(u"Text"_s, text);
}

void TfrmEditSearchBase::readOptionBoxes(const QString& path)
{
    const KeyScope scope(path, false);
    chkMatchCase->setChecked(readFlag(u"MatchCase"_s));
    chkWholeWord->setChecked(readFlag(u"WholeWord"_s));
    chkIncludeCRLF->setChecked(readFlag(u"IncludeCRLF"_s));
}

void TfrmEditSearchBase::writeOptionBoxes(const QString& path) const
{
    const KeyScope scope(path, true);
    writeFlag(u"MatchCase"_s, chkMatchCase->isChecked());
    writeFlag(u"WholeWord"_s, chkWholeWord->isChecked());
    writeFlag(u"IncludeCRLF"_s, chkIncludeCRLF->isChecked());
}

QStringList TfrmEditSearchBase::items(const QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

void TfrmEditSearchBase::showHistory(QComboBox* box, const QStringList& history, const QString& text)
{
    box->clear();
    box->addItems(history);
    // Filling an empty editable box selects its first item and shows its text, so the selection is
    // undone before the wanted text is set.
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

void TfrmEditSearchBase::LoadSettings()
{
    // Boxes first, from this dialog's own key; the block below then closes its key before
    // readHistory opens another.
    readOptionBoxes(key(u"Options"_s));
    {
        // The flags and the search history are common to both dialogs.
        const KeyScope scope(EditorKey(QV_VER, u"SEARCH"_s) + u"\\Options"_s, false);
        chkNotFindMsg->setChecked(readFlag(u"NotFindMsg"_s));
        chkResearch->setChecked(readFlag(u"Research"_s));
    }
    showHistory(cmbSearch, readHistory(EditorKey(QV_VER, u"SEARCH"_s) + u"\\SearchItems"_s), L_sSearchText);
}

void TfrmEditSearchBase::SaveSettings()
{
    writeOptionBoxes(key(u"Options"_s));
    {
        const KeyScope scope(EditorKey(QV_VER, u"SEARCH"_s) + u"\\Options"_s, true);
        writeFlag(u"NotFindMsg"_s, chkNotFindMsg->isChecked());
        writeFlag(u"Research"_s, chkResearch->isChecked());
    }
    writeHistory(EditorKey(QV_VER, u"SEARCH"_s) + u"\\SearchItems"_s, items(cmbSearch));
}

void TfrmEditSearchBase::StoreInput()
{
    const QString text = cmbSearch->currentText();
    // With an empty box L_sSearchText keeps the text passed to run, so the dialog can still be
    // accepted with that earlier text.
    if (!text.isEmpty()) {
        L_sSearchText = text;
        QStringList history = items(cmbSearch);
        AddToHistory(history, text);
        showHistory(cmbSearch, history, text);
    }
    L_bNotFindMsg = chkNotFindMsg->isChecked();
    L_bResearch = chkResearch->isChecked();
    // This is a virtual call, so the replace dialog's history is saved along with the base's
    // settings.
    SaveSettings();
}

TSearchOptions TfrmEditSearchBase::GetSearchOptions() const
{
    TSearchOptions o = L_wSearchOptions;
    // Sets or clears the given bits and leaves the rest, so the direction and replace bits from
    // closeWith survive. One check box drives both sfrIncludeCRLF and sfrIncludeSpace.
    const auto put = [&o](TSearchOptions bits, bool on) { o = on ? TSearchOptions(o | bits) : TSearchOptions(o & ~bits); };
    put(sfrWholeWord, chkWholeWord->isChecked());
    put(sfrMatchCase, chkMatchCase->isChecked());
    put(sfrIncludeCRLF | sfrIncludeSpace, chkIncludeCRLF->isChecked());
    return o;
}

void TfrmEditSearchBase::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The boxes are filled from the registry, not from the options passed to run; GetSearchOptions
    // then overwrites those bits with the state of the boxes.
    LoadSettings();
    cmbSearch->setFocus();
}

void TfrmEditSearchBase::closeWith(TSearchOptions set, TSearchOptions clear)
{
    StoreInput();
    // Clearing comes after setting, so a bit named in both ends up cleared.
    L_wSearchOptions = TSearchOptions((L_wSearchOptions | set) & ~clear);
    accept();
}

TfrmEditSearch::TfrmEditSearch(QWidget* parent) : TfrmEditSearchBase(u"SEARCH"_s, parent)
{
    setWindowTitle(u"検索"_s);
    btnFindPrev->setText(u"前を検索(&U)　　"_s);
    btnFindNext->setText(u"次を検索(&N)　　"_s);
    btnFindNext->setDefault(true);
    m_grid->addWidget(btnFindNext, 0, 2);
    m_grid->addWidget(btnFindPrev, 1, 2);
    m_grid->addWidget(btnCancel, 2, 2);
    // The buttons were made in the base before their places were known.
    SetTabChain({cmbSearch, chkMatchCase, chkWholeWord, chkIncludeCRLF, chkNotFindMsg, chkResearch, btnFindNext,
                 btnFindPrev, btnCancel});
    connect(btnFindNext, &QPushButton::clicked, this, [this] { closeWith(sfrDown, 0); });
    connect(btnFindPrev, &QPushButton::clicked, this, [this] { closeWith(0, sfrDown); });
}

std::unique_ptr<TfrmEditSearchBase> TfrmEditSearchBase::run(TfrmEditSearchBase* form, const QString& text,
                                                            TSearchOptions options, bool notFindMsg, bool research)
{
    // The fields are filled before the dialog is shown, because LoadSettings copies the search
    // text into its box at that moment.
    form->L_sSearchText = text;
    form->L_wSearchOptions = options;
    form->L_bNotFindMsg = notFindMsg;
    form->L_bResearch = research;
    form->LoadPosition();
    auto dlg = execModal(form);
    if (!dlg)
        return nullptr;
    // The position is saved even after a cancel, whereas text and boxes are saved only through
    // closeWith.
    dlg->SavePosition();
    // An accepted dialog without any search text counts as cancelled.
    if (dlg->result() != QDialog::Accepted || dlg->L_sSearchText.isEmpty())
        return nullptr;
    return dlg;
}

bool TfrmEditSearch::Execute(QString& io_sSearchText, TSearchOptions& io_wSearchOptions, bool& io_bNotFindMsg,
                             bool& io_bResearch)
{
    const auto dlg = run(new TfrmEditSearch(dialogParent()), io_sSearchText, io_wSearchOptions, io_bNotFindMsg,
                         io_bResearch);
    // On false the caller's variables are left untouched.
    if (!dlg)
        return false;
    io_sSearchText = dlg->L_sSearchText;
    io_wSearchOptions = dlg->GetSearchOptions();
    io_bNotFindMsg = dlg->L_bNotFindMsg;
    io_bResearch = dlg->L_bResearch;
    return true;
}
