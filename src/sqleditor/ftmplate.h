#pragma once
// TfrmTemplate: the SQL reference. A modeless window over the template files beside the
// program: a version choice, a find box, the tree of categories and entries, and a
// read-only editor showing the chosen entry with the entries it refers to.
#include "sqleditor/ftmplate_model.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TqvComboBox;
class TqvMemo;
class TqvStrEdit;

class TfrmTemplate final : public QWidget {
    Q_OBJECT
public:
    // A new window owned by owner every time, searching for SelectWord; returns at once.
    static TfrmTemplate* ShowWindow(QWidget* owner, const QString& SelectWord);

    // The templates are the "*.tpl" files of folder (the program's own by default).
    TfrmTemplate(QWidget* owner, const QString& folder);
    ~TfrmTemplate() override;

    // Loads the version chosen in the version box and builds the tree.
    void LoadVersion();
    // Builds the tree for the find box's text and selects as the user expects.
    void BuildTree();
    // Shows the selected item: an entry's assembled text, nothing for a category.
    void ShowSelection();

    [[nodiscard]] QTreeWidget* Tree() const { return m_lstTemplate; }
    [[nodiscard]] TqvMemo* Viewer() const { return m_txtSQL; }
    [[nodiscard]] TqvComboBox* Versions() const { return m_cmbVersion; }
    [[nodiscard]] TqvStrEdit* FindBox() const { return m_txtFind; }
    [[nodiscard]] bool VersionRowShown() const;

    static QString SettingsKey();

private:
    void createLayout();
    void connectSignals();
    void fillVersions();
    void placeTopRow(bool withVersions);
    void findEdited();
    void loadPlacement();
    void savePlacement();

    QString m_folder;
    std::vector<TemplateVersion> m_versions;
    TemplateFile FTplData;
    QString m_lastFind;

    QWidget* m_pnlLeft = nullptr;
    QWidget* m_pnlTop = nullptr;
    QLabel* m_lblVersion = nullptr;
    TqvComboBox* m_cmbVersion = nullptr;
    QLabel* m_lblFind = nullptr;
    TqvStrEdit* m_txtFind = nullptr;
    QTreeWidget* m_lstTemplate = nullptr;
    QSplitter* m_spl1 = nullptr;
    TqvMemo* m_txtSQL = nullptr;
    QTimer m_changeTimer;   // reports a selection change after the user stopped moving
};
