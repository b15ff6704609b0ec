#pragma once
// "表示データベース設定": the databases an object list window shows in display mode 2,
// chosen per server and shared by every connection to it.
#include <QDialog>

class QListWidget;
class QPushButton;
class TfrmObject;

class TfrmProject final : public QDialog {
    Q_OBJECT
public:
    // Lists AOwner's databases with the server's stored set checked and shows the dialog.
    // True when the user confirmed a set (stored before returning), false on cancel, with
    // nothing written. An error reading the databases reaches the caller; nothing is stored
    // then. ProjectName is not used.
    static bool ShowWindow(TfrmObject* AOwner, const QString& ProjectName = QString());
    // What a failed ShowWindow is told under.
    [[nodiscard]] static QString OpenFailureText();

    TfrmProject(QWidget* owner, const QString& server);
    ~TfrmProject() override;

    // Fills the check list, checking the names of the stored set.
    void Fill(const QStringList& databases);
    // The checked names in list order.
    [[nodiscard]] QStringList CheckedNames() const;

    QListWidget* chkUserList() const { return m_chkUserList; }
    QPushButton* btnOK() const { return m_btnOK; }
    QPushButton* btnCancel() const { return m_btnCancel; }

    // Refuses to close with no database checked.
    void accept() override;

private:
    void createLayout();

    QString m_server;
    QListWidget* m_chkUserList = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
