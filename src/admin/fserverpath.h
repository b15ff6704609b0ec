#pragma once
// A path on the server: database files, backup media and attach files live on the server's
// disks, which a file dialog of this machine cannot browse. The path is typed (server text,
// "\" kept); "参照..." offers this machine's folders for a server on the same machine.
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

class ServerPathDialog final : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Folder, Open, Save };

    // filter: the file dialog's filter for Open and Save ("バックアップファイル (*.bak);;...").
    ServerPathDialog(QWidget* parent, const QString& caption, Kind kind, const QString& filter = QString());

    void setPath(const QString& path);
    [[nodiscard]] QString path() const;

    // Modal; on OK true with path holding the text as it stands, which is not checked for
    // existence: it names a place on the server.
    static bool Execute(QWidget* parent, const QString& caption, Kind kind, QString& path,
                        const QString& filter = QString());

    QLineEdit* txtPath = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void createLayout();
    void browse();

    Kind m_kind;
    QString m_filter;
};
