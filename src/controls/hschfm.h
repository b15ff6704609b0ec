#pragma once
// The search dialog "検索" and what it shares with the replace dialog: the search text and
// its history, the option boxes, the two behaviour flags and the remembered position.
// Neither dialog searches; each hands the editor what to search for.
#include "controls/qvmemo_find.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;

class TfrmEditSearchBase : public QDialog {
    Q_OBJECT
public:
    // "QVL3R" when the program's file name holds "qvl3r", else "QVL3".
    [[nodiscard]] static QString ProductPart(const QString& programFileName);
    // "\Software\Tolvaris\<product>\EDITOR\<dialogKey>".
    [[nodiscard]] static QString EditorKey(const QString& product, const QString& dialogKey);
    static constexpr int kHistoryMax = 32;
    // The first equal entry (exact comparison) moves to the front; at most 32 entries.
    static void AddToHistory(QStringList& history, const QString& text);

    QString QV_VER;
    QString L_sSearchText;
    TSearchOptions L_wSearchOptions = 0;
    bool L_bNotFindMsg = false;
    bool L_bResearch = false;

    QLabel* lblSearch = nullptr;
    QComboBox* cmbSearch = nullptr;
    QGroupBox* grpOption = nullptr;
    QCheckBox* chkMatchCase = nullptr;
    QCheckBox* chkWholeWord = nullptr;
    QCheckBox* chkIncludeCRLF = nullptr;
    QCheckBox* chkNotFindMsg = nullptr;
    QCheckBox* chkResearch = nullptr;
    QPushButton* btnFindPrev = nullptr;
    QPushButton* btnFindNext = nullptr;
    QPushButton* btnCancel = nullptr;

    void LoadPosition();
    void SavePosition();
    virtual void LoadSettings();
    virtual void SaveSettings();
    virtual void StoreInput();
    [[nodiscard]] virtual TSearchOptions GetSearchOptions() const;

protected:
    TfrmEditSearchBase(const QString& dialogKey, QWidget* parent);
    void showEvent(QShowEvent* e) override;
    // A button that closes the dialog with OK after storing the input and setting the
    // option bits (set, cleared).
    void closeWith(TSearchOptions set, TSearchOptions clear);

    // Shows the form modally with the caller's values; the form when it was closed with a
    // search button and holds a search text, else nothing. The position is saved either way.
    static std::unique_ptr<TfrmEditSearchBase> run(TfrmEditSearchBase* form, const QString& text,
                                                   TSearchOptions options, bool notFindMsg, bool research);
    QString key(const QString& sub = QString()) const;
    static QStringList readHistory(const QString& path);
    static void writeHistory(const QString& path, const QStringList& history);
    void readOptionBoxes(const QString& path);
    void writeOptionBoxes(const QString& path) const;
    static QStringList items(const QComboBox* box);
    static void showHistory(QComboBox* box, const QStringList& history, const QString& text);

    QString m_dialogKey;
    QGridLayout* m_grid = nullptr;
};

class TfrmEditSearch : public TfrmEditSearchBase {
    Q_OBJECT
public:
    explicit TfrmEditSearch(QWidget* parent = nullptr);
    // True when closed with a search button and the search text is not empty; the four
    // values are then the dialog's. On False nothing changes.
    static bool Execute(QString& io_sSearchText, TSearchOptions& io_wSearchOptions, bool& io_bNotFindMsg,
                        bool& io_bResearch);
};
