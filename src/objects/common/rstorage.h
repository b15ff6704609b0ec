#pragma once
// TfraStorage: the storage page ("領域情報") of the table, index and constraint windows. It
// shows a StorageDef: the storage type box picks the page (filegroup, temporary table or
// partition scheme), every edit marks the host modified. The rules live in rstorage_sql.
#include "objects/common/rstorage_sql.h"

#include <QFrame>
#include <QPointer>

#include <functional>

class QGroupBox;
class QLabel;
class QStackedWidget;
class TfrmObject;
class TqvComboBox;
class TqvForm;
class TqvRadioButton;

class TfraStorage : public QFrame {
    Q_OBJECT
public:
    explicit TfraStorage(TqvForm& owner, QWidget* parent = nullptr);

    QWidget* pnlStorageType = nullptr;
    QLabel* lblStorageType = nullptr;
    TqvComboBox* cmbStorageType = nullptr;
    QStackedWidget* pagStorage = nullptr;
    QWidget* tabTemporary = nullptr;
    QGroupBox* grpOnCommit = nullptr;
    TqvRadioButton* rdoLocal = nullptr;
    TqvRadioButton* rdoGlobal = nullptr;
    QWidget* tabFileGroup = nullptr;
    QLabel* lblFileGroup = nullptr;
    TqvComboBox* cmbFileGroup = nullptr;
    QWidget* tabPartition = nullptr;
    QLabel* lblPartition = nullptr;
    TqvComboBox* cmbPartition = nullptr;
    QLabel* Label1 = nullptr;
    TqvComboBox* cmbPartItem = nullptr;

    // Binds the frame to the host's connection and names, on every call. The first call
    // also fixes the host's type code, the storage types (selecting "標準") and the catalog
    // texts; later calls change only the names.
    void Init(const QString& DataBase, const QString& Schema, const QString& ObjectName, const QString& TableName);
    // An index window that learns its table after Init names it here.
    void SetTableName(const QString& TableName) { FTableName = TableName; }
    [[nodiscard]] QString TableName() const { return FTableName; }
    [[nodiscard]] int FrameObjType() const { return FObjType; }

    // Reads the existing object's storage (hosts call it off Azure). Errors reach the host
    // with the texts read so far kept and the cursor restored.
    void ShowDefine();
    // A warning, the focus on the box and SilentAbort when the page lacks a value.
    void Check();
    void Save();
    [[nodiscard]] bool IsCreate() const;
    // Appends the ON clause line to a CREATE statement, when there is one to write.
    void GetSourceCreate(QStringList& Source) const;
    void GetPartition(QStringList& ListData, const QString& Database);
    void GetColumn(QStringList& ListData, const QString& Database, const QString& Owner, const QString& TableName);

    // The storage the controls show, and showing one (the page follows the kind).
    [[nodiscard]] StorageDef Definition() const;
    void SetDefinition(const StorageDef& def);
    [[nodiscard]] StorageKind Kind() const;

    void OnChange();
    void cmbStorageTypeChange();
    void cmbFileGroupDropDown();
    void cmbPartitionDropDown();
    void cmbPartItemDropDown();

private:
    void createLayout();
    void connectSignals();
    void switchPage();
    [[nodiscard]] ServerKind server() const;
    // Runs a drop-down fill: the hourglass meanwhile, an error shown.
    void fillDropDown(TqvComboBox* box, const std::function<void(QStringList&)>& fill);

    TqvForm& FOwner;
    QPointer<TfrmObject> m_ownerForm;   // the connection the reads run on, bound by Init
    int FObjType = -1;
    QString FDataBase;
    QString FSchema;
    QString FObjectName;
    QString FTableName;
};
