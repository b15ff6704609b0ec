#pragma once
// The replace dialog "置換": the search dialog's text, options and flags plus the
// replacement text with its own history and option boxes.
#include "controls/hschfm.h"

class TfrmEditReplace : public TfrmEditSearchBase {
    Q_OBJECT
public:
    explicit TfrmEditReplace(QWidget* parent = nullptr);
    // As the search dialog's, with the replacement text; the options always hold
    // sfrReplaceConfirm, so the editor shows the dialog again after each step.
    static bool Execute(QString& io_sSearchText, QString& io_sReplaceValue, TSearchOptions& io_wSearchOptions,
                        bool& io_bNotFindMsg, bool& io_bResearch);

    QString L_sReplaceText;
    QLabel* lblReplace = nullptr;
    QComboBox* cmbReplace = nullptr;
    QPushButton* btnReplace = nullptr;
    QPushButton* btnAllReplace = nullptr;

    void LoadSettings() override;
    void SaveSettings() override;
    void StoreInput() override;
    [[nodiscard]] TSearchOptions GetSearchOptions() const override;
};
