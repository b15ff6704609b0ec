#pragma once
// TfraGrant: the permission page ("権限") of the table, view, sequence, synonym, procedure and
// function windows and of the database window. It lists the grantees of the object's
// database with their marks per right, shows the marks of the selected grantees in a
// check-box grid and applies a click to them; the host compiles what GetSource writes.
// Selecting grantees only shows: a mark changes only through a click on a check box.
#include "objects/common/rgrant_model.h"

#include <QFrame>
#include <QStringList>

#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QRadioButton;
class TfrmObject;
class TqvForm;
class TqvListView;
class TqvStringGrid;

// A permission grid of four columns: 権限 (privilegeWidth wide), then 許可, 許可の付与 and
// 拒否 (75 each) as check columns of checkStyle; one header row, a body row, rows as high as
// a line of text, the captions not edited, and wide enough for its columns beside the
// scroll bar.
void SetUpPermissionGrid(TqvStringGrid& grid, int privilegeWidth, int checkStyle);

// What the frame needs of the window it sits in.
class IGrantHost {
public:
    virtual ~IGrantHost() = default;
    // The object list window whose connection the reads run on; nullptr: the frame reads
    // nothing.
    [[nodiscard]] virtual TfrmObject* GrantOwnerForm() const = 0;
    // The host's object type code, taken at the first ShowData.
    [[nodiscard]] virtual int GrantObjType() const = 0;
    // Reads the object again, asking first when the window is modified; the host's load
    // calls ShowData.
    virtual void GrantReload() = 0;
    // A click changed a mark: the window is modified.
    virtual void GrantModified() = 0;
};

// The host interface of a TqvForm: its OwnerForm and ObjType, its reload request and
// SetModified(true).
class TqvFormGrantHost final : public IGrantHost {
public:
    explicit TqvFormGrantHost(TqvForm& form) : m_form(form) {}
    [[nodiscard]] TfrmObject* GrantOwnerForm() const override;
    [[nodiscard]] int GrantObjType() const override;
    void GrantReload() override;
    void GrantModified() override;

private:
    TqvForm& m_form;
};

class TfraGrant : public QFrame {
    Q_OBJECT
public:
    // In a TqvForm: the frame reads on its owner's connection and reloads and marks it.
    explicit TfraGrant(TqvForm& owner, QWidget* parent = nullptr);
    // In any other host; the host outlives the frame.
    explicit TfraGrant(IGrantHost& host, QWidget* parent = nullptr);
    ~TfraGrant() override;

    QWidget* pnlTop = nullptr;
    QGroupBox* rdoShowMode = nullptr;
    QRadioButton* rdoShowOnlyGranted = nullptr;   // item 0, the default
    QRadioButton* rdoShowAll = nullptr;           // item 1
    QGroupBox* grpGrantOption = nullptr;
    TqvStringGrid* grdGrant = nullptr;
    QLabel* lblComment = nullptr;
    TqvListView* lstGrant = nullptr;

    // 0 grantees holding a permission, 1 every grantable principal.
    [[nodiscard]] int ShowMode() const;
    void setShowMode(int mode);

    // Fills the frame for the object (database with empty schema and name: the database's
    // own permissions). The first call fixes the kind and the rights; every call reads the
    // grantees and their marks again, as loaded. Errors reach the host with the list empty.
    void ShowData(const QString& Database, const QString& Schema, const QString& ObjName);
    // Appends the statements for every changed mark, each followed by "go"; nothing when
    // nothing changed.
    void GetSource(QStringList& S) const;
    // Whether a mark differs from the loaded one.
    [[nodiscard]] bool IsChanged() const { return m_model.modified(); }
    [[nodiscard]] const GrantModel& model() const { return m_model; }
    [[nodiscard]] int FrameObjType() const { return m_model.kind; }

    void rdoShowModeClick();

private:
    TfraGrant(std::unique_ptr<IGrantHost> own, IGrantHost* host, QWidget* parent);
    void createLayout();
    void connectSignals();
    void setUpRights();
    void fillList();
    void lstGrantSelectItem();
    void grdGrantSetEditText(int col, int row, const QString& value);
    void showRow(int right, const GrantRow& row);
    void paintCells(bool selected);
    [[nodiscard]] std::vector<int> selectedGrantees() const;

    std::unique_ptr<IGrantHost> m_ownHost;
    IGrantHost& m_host;
    GrantModel m_model;
    QButtonGroup* m_showModeGroup = nullptr;
    QString FDatabase;
    QString FSchema;
    QString FObjName;
    bool m_editable = false;   // the check boxes took clicks since the first selection
    int m_filledMode = 0;      // the show mode of the last fill
};

// Registers the permission script (OutputGrant in objects_common_sql) as the object list windows'
// OutputGrant, with the script options as they stand at each call.
void InstallGrantOutput();
