#pragma once
// The test-data generator window: opened modally for one table or view on its owner's
// connection, it lists the columns with their set types. The column model and its catalog
// reads live in fdatagen_model and fdatagen_load; this window copies them to its controls.
#include "controls/rdata_host.h"
#include "datatools/fdatagen_build_values.h"
#include "datatools/fdatagen_load.h"
#include "shell/qvforms.h"

#include <functional>

class QComboBox;
class QDateEdit;
class Params;
class QEventLoop;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TfraData;
class TfrmObject;
class TqvListView;
class TqvMemo;
class TqvStringGrid;

class TfrmDataGenerate final : public TqvForm, public IDataFrameHost {
    Q_OBJECT
public:
    // Opens the generator for DataBase.Schema.ObjectName on AOwner's connection and returns
    // when it closes. A missing object opens nothing; server errors pass to the caller after
    // the clean-up.
    static void ShowWindow(TfrmObject& AOwner, const QString& DataBase, const QString& Schema,
                           const QString& ObjectName);
    // Tests run their steps instead of the modal loop; an empty function restores the loop.
    using ModalRunner = std::function<void(TfrmDataGenerate&)>;
    static void SetModalRunner(ModalRunner runner);

    [[nodiscard]] const QList<TColParams>& ColParams() const { return m_columns; }
    [[nodiscard]] const DataGenKeys& Keys() const { return m_keys; }

    // The column list's rows as shown: a header click re-sorts them, each keeps its entry.
    [[nodiscard]] QList<DataGenListRow> ListRows() const;
    // The run's statements for the target table, or for tableName (a trial copy) in its schema;
    // the template files are read first.
    [[nodiscard]] QString GetInsertSQL(const QString& tableName = QString());
    [[nodiscard]] QString GetUpdateSQL(const QString& tableName = QString());
    // The link tables of the link columns, read whole on the owner's connection; a failing
    // read is raised with nothing left open.
    void OpenLinkQueries();
    void NextLinkRows(IDataGenRandom& random);
    void CloseLinkQueries();
    [[nodiscard]] const DataGenLinkQueries& LinkQueries() const { return m_links; }
    // Element `index` of each planned parameter for the run's row `row` (under its parent row
    // in parent mode): the link tables move on first.
    void SetParamValues(qint64 row, int index, const DataGenParamPlan& plan, Params& params, IDataGenRandom& random,
                        const QStringList* parentColumns = nullptr, const QStringList* parentRow = nullptr);

    QWidget* pnlName = nullptr;
    QComboBox* cmbDatabase = nullptr;
    QComboBox* cmbSchema = nullptr;
    QLineEdit* txtName = nullptr;
    QPushButton* btnExec = nullptr;
    QPushButton* btnTest = nullptr;
    QPushButton* btnExit = nullptr;
    QTabWidget* pagGenerate = nullptr;
    QWidget* tabOption = nullptr;
    QWidget* tabLog = nullptr;
    QRadioButton* rdoNormal = nullptr;
    QRadioButton* rdoMaster = nullptr;
    QComboBox* cmbMasterDatabase = nullptr;
    QComboBox* cmbMasterSchema = nullptr;
    QComboBox* cmbMasterTable = nullptr;
    QComboBox* cmbLinkDatabase = nullptr;
    QComboBox* cmbTemplate1 = nullptr;
    QComboBox* cmbTemplate2 = nullptr;
    QDateEdit* dtpDateFrom = nullptr;
    QDateEdit* dtpDateTo = nullptr;
    TqvMemo* txtVariable = nullptr;
    TqvStringGrid* grdIn = nullptr;
    TqvListView* lstColumn = nullptr;
    TqvMemo* txtLog = nullptr;
    TfraData* fraData = nullptr;

    // IDataFrameHost: the trial's result; an INSERT script of it targets the generator's table.
    [[nodiscard]] TDataHostKind DataHostKind() const override { return TDataHostKind::DataGenerator; }
    [[nodiscard]] TInsertTarget InsertTarget() const override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit TfrmDataGenerate(TfrmObject& owner);
    void createLayout();
    void setupResultFrame();
    void applyEditorLooks();
    [[nodiscard]] DataGenNames names() const;
    [[nodiscard]] bool CheckClusteredIndex();
    [[nodiscard]] bool LoadColumns();
    void ReadWindowSize();
    void WriteWindowSize();
    void ClearColParams();
    void runModal();

    TfrmObject& FOwner;
    QList<TColParams> m_columns;
    DataGenKeys m_keys;
    DataGenLinkQueries m_links;
    QString FSetSqlKind;
    QEventLoop* m_loop = nullptr;
};
