#pragma once
// The options dialog "オプション": edits the option record and the shortcut keys of the main
// window's actions in memory; on OK a few settings take effect at once (shortcuts, the
// object list windows' tree order, find panel and row selection, the date and time
// formats, the current connection's transaction). The settings file is written only when
// the program closes.
#include "core/qvsub_options.h"
#include "shell/foption_shortcut.h"
#include "shell/qvforms.h"

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TqvCheckBox;
class TqvComboBox;
class TqvListBox;
class TqvNumEdit;
class TqvStrEdit;

class TfrmOption final : public TqvForm {
    Q_OBJECT
public:
    // Builds the dialog over the main window (its owner is the current connection window,
    // if any) and shows it modally; true when it was closed with OK and the options applied.
    static bool ShowWindow(TfrmMain& main);
    ~TfrmOption() override;

    // The groups of the key page, in their order.
    [[nodiscard]] static QList<TShortCutGroup> ShortCutGroups();
    static inline const QString kFontSample = QStringLiteral("ABCxzy\r\nあいう亜井宇");

    QTabWidget* pagOption() const { return m_pagOption; }
    TfraShortCut* fraShortCut() const { return m_fraShortCut; }
    QPushButton* btnOk() const { return m_btnOk; }
    QPushButton* btnCancel() const { return m_btnCancel; }
    QPushButton* btnHelp() const { return m_btnHelp; }

    void btnOkClick();
    void btnCancelClick();
    void btnHelpClick();
    void pagOptionChange();

protected:
    bool FormKeyDown(QKeyEvent* event) override;

private:
    explicit TfrmOption(TfrmMain& main);

    // A font choice: the sorted list of installed families, the size field and the sample.
    struct FontChoice {
        TqvListBox* list = nullptr;
        TqvNumEdit* size = nullptr;
        QPlainTextEdit* sample = nullptr;
        QString TqvOption::*name = nullptr;
        int TqvOption::*points = nullptr;
    };
    // How one control shows its option field and stores it back.
    struct Binding {
        std::function<void()> show;
        std::function<void()> store;
    };

    void createLayout();
    // foption_pages.cpp: one builder per page.
    QWidget* createObjectListPage();
    QWidget* createDefinePage();
    QWidget* createSQLPage();
    QWidget* createQueryPage();
    QWidget* createFormatPage();
    QWidget* createOutputPage();
    QWidget* createOtherPage();
    // Controls bound to a field of Option; each is added to the layout.
    TqvCheckBox* check(QBoxLayout* layout, const QString& name, const QString& caption, bool TqvOption::*field);
    TqvNumEdit* number(QWidget* parent, const QString& name, int digits, int TqvOption::*field);
    TqvStrEdit* text(QWidget* parent, const QString& name, QString TqvOption::*field);
    QGroupBox* radios(const QString& name, const QString& caption, const QStringList& items,
                      std::function<int()> get, std::function<void(int)> set);
    QGroupBox* radios(const QString& name, const QString& caption, const QStringList& items, int TqvOption::*field);
    QGroupBox* radioGroup(const QString& name, const QString& caption, const QStringList& items, QButtonGroup*& group);
    // A labelled path field with its browse button in a grid row; returns label, field, button.
    std::vector<QWidget*> folder(QGridLayout* grid, int row, const QString& label, const QString& name,
                                 QString TqvOption::*field, const QString& browseCaption);
    std::vector<QWidget*> fileField(QGridLayout* grid, int row, const QString& label, const QString& name,
                                    QString TqvOption::*field, std::function<void(TqvStrEdit*)> browse);
    QGroupBox* fontGroup(const QString& caption, const QString& listName, const QString& sizeName,
                         const QString& sampleName, QString TqvOption::*name, int TqvOption::*points);
    void objectTypeButtons(QBoxLayout* layout);

    // foption_store.cpp
    void ShowOptions();
    void ShowFont(const FontChoice& font);
    void StoreOptions();
    void StoreFolders();
    void ApplyToObjectLists(int treeSortBefore);
    // Switched on, the option opens a transaction on every connection that has none.
    void StartAutoTranEverywhere();
    // The OK checks; false when one stopped OK (its page and field are shown).
    bool CheckInput();

    // Control events.
    void chkFindClick();
    void chkBeforeSourceClick();
    void chkAfterSourceClick();
    void fontNameClick(const FontChoice& font);
    void fontSizeExit(const FontChoice& font);
    void browseFolder(TqvStrEdit* field, const QString& caption);
    void browseTemplate(TqvStrEdit* field);
    void browseProgram(TqvStrEdit* field);

    QTabWidget* m_pagOption = nullptr;
    TfraShortCut* m_fraShortCut = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QPushButton* m_btnHelp = nullptr;
    std::vector<Binding> m_bindings;
    std::vector<FontChoice> m_fonts;
    std::vector<QWidget*> m_beforeSource;   // enabled with chkBeforeSource
    std::vector<QWidget*> m_afterSource;    // enabled with chkAfterSource
    std::vector<std::pair<TqvStrEdit*, QString TqvOption::*>> m_folders;
    TqvCheckBox* m_chkFind = nullptr;
    TqvCheckBox* m_chkFindAuto = nullptr;
    TqvCheckBox* m_chkBeforeSource = nullptr;
    TqvCheckBox* m_chkAfterSource = nullptr;
    TqvNumEdit* m_txtSQLTop = nullptr;
    TqvComboBox* m_cmbDateFormat = nullptr;
    TqvComboBox* m_cmbTimeFormat = nullptr;
    TqvStrEdit* m_txtMSFile = nullptr;
    TqvStrEdit* m_txtMSDTSFile = nullptr;
    TqvStrEdit* m_txtMSProfilerFile = nullptr;
    QPlainTextEdit* m_txtFormat = nullptr;   // the hidden formatter page's preview
    TFormatOption m_formatBefore;
    bool m_accepted = false;
    std::shared_ptr<bool> m_result;   // ShowWindow's answer, told before the window is gone
};
