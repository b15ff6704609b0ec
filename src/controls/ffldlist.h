#pragma once
// The column chooser: the user picks, in order, the columns of one table or view that a
// window shows.
#include <QDialog>
#include <QStringList>

class Connection;
class QLabel;
class QToolBar;
class QToolButton;
class TqvListBox;

class TfrmFieldList final : public QDialog {
    Q_OBJECT
public:
    // Reads the columns of Schema.TableName in DataBase (empty: the connection's current
    // one) on connection and lets the user choose. On "選択" with at least one column chosen,
    // FieldList becomes the chosen columns in the chosen order and the result is true;
    // otherwise FieldList stays as it was. serverName and serverMajorVersion are those of
    // the owner's connection. Throws DbError when the catalog cannot be read.
    static bool ShowWindow(QWidget* AOwner, Connection& connection, const QString& serverName,
                           int serverMajorVersion, const QString& DataBase, const QString& Schema,
                           const QString& TableName, QStringList& FieldList);

    // The settings key of the dialog's size.
    static QString SizeKey();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TfrmFieldList(QWidget* owner);

    void createLayout();
    void connectSignals();
    void placeAtOwner(QWidget* owner);
    void layoutSelectPanel();
    void layoutBottomPanel();
    void loadSize();
    void saveSize();
    QStringList chosen() const;

    void btnInsClick();
    void btnDelClick();
    void btnInsAllClick();
    void btnDelAllClick();

    QWidget* m_pnlTop = nullptr;
    QLabel* m_lblSelect = nullptr;
    QLabel* m_lblAll = nullptr;
    QWidget* m_pnlSelect = nullptr;
    TqvListBox* m_lstSelect = nullptr;
    TqvListBox* m_lstAll = nullptr;
    QToolBar* m_tolInsDel = nullptr;
    QWidget* m_pnlBottom = nullptr;
    QToolButton* m_btnSelect = nullptr;
    QToolButton* m_btnExit = nullptr;
};
