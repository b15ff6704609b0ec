#pragma once
// TfrmEditorOption "エディタオプション": the modal dialog in which the user edits, with a
// live sample, the SQL editors' shared property set, the code-assist and palette switches,
// the reserved words, the formatter settings and the shortcut keys. Everything is edited
// on copies; only OK stores them.
#include "controls/qvmemo_prop.h"
#include "core/qvsub_options.h"
#include "shell/qvforms.h"
#include "sqleditor/feoption_items.h"

#include <QFrame>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class TfraShortCut;
class TfrmMain;
class TqvMemo;
class TqvNumEdit;

// A colour swatch the user clicks, or presses Enter or Space on, to pick its colour.
class TEditorColorPanel : public QFrame {
    Q_OBJECT
public:
    explicit TEditorColorPanel(QWidget* parent = nullptr);
    void setColor(TColor color);
    [[nodiscard]] TColor color() const { return m_color; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TColor m_color = 0;
};

class TfrmEditorOption : public TqvForm {
    Q_OBJECT
public:
    // Shows the dialog over prop; true when it closed with OK after everything was stored.
    static bool ShowWindow(TfrmMain& main, TqvMemoProp& prop);
    // How many times the dialog ended with OK since the program started: an editor frame
    // that opened it compares before and after.
    [[nodiscard]] static int AcceptedCount();

    using ColorPicker = std::function<bool(QWidget* owner, TColor& color)>;
    // The colour dialog (ColorDialogExecute unless a test puts another in).
    static void SetColorPicker(ColorPicker picker);

    TfrmEditorOption(TfrmMain& main, TqvMemoProp& prop);
    ~TfrmEditorOption() override;

    // The sample's property set as the controls have made it so far.
    [[nodiscard]] const TqvMemoProp& SampleProp() const { return m_sample; }
    [[nodiscard]] TqvMemo* Sample() const { return m_txtSample; }
    // The group's state of the colour class shown.
    [[nodiscard]] TEditorColorState ColorState() const;
    void SelectColorItem(TEditorColorItem item);

protected:
    bool FormKeyDown(QKeyEvent* event) override;

private:
    enum Page { pgBasic, pgColor, pgGeneral, pgReserve, pgSqlFormat, pgKey, pgOther };

    void createLayout();
    QWidget* createBasicPage();
    QWidget* createColorPage();
    QWidget* createGeneralPage();
    QWidget* createReservePage();
    QWidget* createSqlFormatPage();

    void SetupDialog();
    void FillFontList();
    void ShowFormatSample();
    void LoadProp();
    void LoadControls();
    void ApplyToSample(Page page);
    void ShowColorItem();
    void ApplyColorItem();
    void PickColor(TEditorColorPanel* panel);
    void MarkSample();
    void StoreProp();

    void DoOptionChange(Page page);
    void DoFormatChange();
    void btnOkClick();
    void btnCancelClick();
    void btnInitReservewordClick();
    void pagEditorChange();
    [[nodiscard]] TFormatOption formatFromControls() const;
    [[nodiscard]] TEditorColorItem currentColorItem() const;

    TfrmMain& m_main;
    TqvMemoProp& L_wEditorProp;
    TqvMemoProp m_sample;
    bool L_wEnableEvent = false;
    std::shared_ptr<bool> m_result;   // ShowWindow's answer, set by OK
    int m_keptFontRow = -1;   // the entry of an installed stand-in for the stored font name

    QTabWidget* m_pagEditor = nullptr;
    QWidget* m_sampleHost = nullptr;
    TqvMemo* m_txtSample = nullptr;
    QVBoxLayout* m_basicLayout = nullptr;
    QVBoxLayout* m_colorLayout = nullptr;

    QListWidget* m_lstFontName = nullptr;
    QSpinBox* m_spnFontSize = nullptr;
    QSpinBox* m_spnTabSize = nullptr;
    QCheckBox* m_chkRulerVisible = nullptr;
    QButtonGroup* m_rdoRulerRange = nullptr;
    QCheckBox* m_chkLeftBarVisible = nullptr;
    QCheckBox* m_chkZeroBase = nullptr;
    QCheckBox* m_chkZeroLead = nullptr;
    QSpinBox* m_spnMarginChar = nullptr;
    QSpinBox* m_spnMarginLine = nullptr;
    QSpinBox* m_spnMarginTop = nullptr;
    QSpinBox* m_spnMarginLeft = nullptr;
    QCheckBox* m_chkWordWrap = nullptr;
    QSpinBox* m_spnWarpLength = nullptr;

    QListWidget* m_lstColors = nullptr;
    QGroupBox* m_grpColor = nullptr;
    QLabel* m_lblForeColor = nullptr;
    QLabel* m_lblBackColor = nullptr;
    TEditorColorPanel* m_pnlForeColor = nullptr;
    TEditorColorPanel* m_pnlBackColor = nullptr;
    QCheckBox* m_chkSameColorFC = nullptr;
    QCheckBox* m_chkSameColorBC = nullptr;
    QCheckBox* m_chkColorEnable = nullptr;
    QGroupBox* m_grpStyle = nullptr;
    QCheckBox* m_chkBold = nullptr;
    QCheckBox* m_chkUL = nullptr;

    QCheckBox* m_chkAutoIndent = nullptr;
    QCheckBox* m_chkBackSpaceUnIndent = nullptr;
    QCheckBox* m_chkFreeCaret = nullptr;
    QCheckBox* m_chkInTab = nullptr;
    QCheckBox* m_chkNextLine = nullptr;
    QCheckBox* m_chkTabIndent = nullptr;
    QCheckBox* m_chkSoftTab = nullptr;
    QCheckBox* m_chkSelMove = nullptr;
    QCheckBox* m_chkCodeAssistCallOfDot = nullptr;
    QCheckBox* m_chkCodeAssistDelayShow = nullptr;
    QSpinBox* m_spnCodeAssistDelayTime = nullptr;
    QCheckBox* m_chkShowToolPalette = nullptr;

    QPlainTextEdit* m_txtReserve = nullptr;

    QButtonGroup* m_rdoItemReturn = nullptr;
    QButtonGroup* m_rdoCommaPos = nullptr;
    QButtonGroup* m_rdoAndPos = nullptr;
    QButtonGroup* m_rdoReserveTran = nullptr;
    QButtonGroup* m_rdoItemTran = nullptr;
    QButtonGroup* m_rdoReservePos = nullptr;
    QGroupBox* m_grpCommaPos = nullptr;
    QGroupBox* m_grpAndPos = nullptr;
    TqvNumEdit* m_txtIndent = nullptr;
    TqvMemo* m_txtFormat = nullptr;

    TfraShortCut* m_fraShortCut = nullptr;

    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QPushButton* m_btnHelp = nullptr;
};

// After OK: every SQL editor of the main window's windows takes the property set, the
// popup menu, the code-assist switches, the macro list and the reserved words, and repaints.
void ApplyEditorOptionsToWindows(TfrmMain& main);
