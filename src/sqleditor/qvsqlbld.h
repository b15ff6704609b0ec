#pragma once
// The visual query builder: table boxes with their columns on a scrolling canvas, join
// lines between columns, and the condition grid and editor of the window that hosts it.
#include "controls/qvstdctl.h"
#include "platform/db/dbquery.h"
#include "sqleditor/qvsqlbld_model.h"

#include <QAbstractScrollArea>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class Connection;
class QLabel;
class QLineEdit;
class TqvMemo;
class TqvSQLBuildTable;
class TqvSQLDesigner;
class TqvStringGrid;

// The canvas under the boxes, painted by its owner.
class TqvGraphicControl : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    std::function<void(QPainter&)> OnPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A box's column list: items are column names, key columns carry kKeyRole.
class TListBoxEx : public TqvListBox {
    Q_OBJECT
public:
    static constexpr int kKeyRole = Qt::UserRole + 1;

    TListBoxEx(TqvSQLBuildTable* box, QWidget* parent);
    // Every row is as high as a bold name and 2 pixels above and below it.
    [[nodiscard]] static int rowHeight(const QFont& font);
    [[nodiscard]] TqvSQLBuildTable* box() const { return m_box; }
    void addColumn(const QString& name, bool key = false);
    [[nodiscard]] QStringList columns() const;
    [[nodiscard]] QStringList selectedColumns() const;   // in list order
    // The row rectangle of a column in client coordinates; none when it is not listed.
    [[nodiscard]] std::optional<QRect> columnRect(const QString& column) const;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    TqvSQLBuildTable* m_box;
};

// One table on the canvas: its name in the header, its alias and its columns.
class TqvSQLBuildTable : public QFrame {
    Q_OBJECT
public:
    explicit TqvSQLBuildTable(TqvSQLDesigner* owner);
    ~TqvSQLBuildTable() override;

    [[nodiscard]] QString TableDatabase() const { return FTableDatabase; }
    [[nodiscard]] QString TableSchema() const { return FTableSchema; }
    [[nodiscard]] QString TableName() const { return FTableName; }
    void setTableDatabase(const QString& value);
    void setTableSchema(const QString& value);
    void setTableName(const QString& value);
    [[nodiscard]] QString Alias() const;   // the table name while the edit is empty
    void setAlias(const QString& value);
    [[nodiscard]] TListBoxEx* ItemList() const { return FItemList; }
    [[nodiscard]] QLineEdit* AliasEdit() const { return FAlias; }
    [[nodiscard]] QLabel* Header() const { return FHeaderPanel; }
    [[nodiscard]] TqvSQLDesigner* designer() const { return FOwner; }

    // The qualifier of this box's columns in the grid ("alias.").
    [[nodiscard]] QString GetRefName() const;
    // Prefixes of the table's name in statements: empty for the session's own database and
    // default schema.
    [[nodiscard]] QString GetDatabase() const;
    [[nodiscard]] QString GetSchema() const;

    // The column list's top inside the box's client area (its frame excluded).
    [[nodiscard]] int listTop() const;
    static constexpr int kFrame = 3;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createLayout();
    void connectSignals();
    void recaption();
    void onAliasChanged();
    [[nodiscard]] Qt::Edges edgesAt(QPoint p) const;

    TqvSQLDesigner* FOwner;
    QLabel* FHeaderPanel = nullptr;
    QLineEdit* FAlias = nullptr;
    QString FPrevAliasName;
    TListBoxEx* FItemList = nullptr;
    QString FTableDatabase;
    QString FTableSchema;
    QString FTableName;
    Qt::Edges m_sizing;           // the edges a press on the frame is dragging
    QPoint m_sizeStart;           // global position of that press
    QRect m_sizeFrom;             // geometry when it started
};

// A join between a column of one box and a column of another.
class TqvSQLBuildConnect {
public:
    TqvSQLBuildConnect(TqvSQLDesigner* owner, TqvSQLBuildTable* table1, TqvSQLBuildTable* table2,
                       const QString& column1, const QString& column2);

    [[nodiscard]] TqvSQLBuildTable* FromTable() const { return FFromTable; }
    [[nodiscard]] TqvSQLBuildTable* ToTable() const { return FToTable; }
    [[nodiscard]] QString FromColumn() const { return FFromColumn; }
    [[nodiscard]] QString ToColumn() const { return FToColumn; }
    void setColumns(const QString& fromColumn, const QString& toColumn)
    {
        FFromColumn = fromColumn;
        FToColumn = toColumn;
    }
    [[nodiscard]] TqvSQLBuildConnectType ConnectType() const { return FConnectType; }
    void setConnectType(TqvSQLBuildConnectType t) { FConnectType = t; }
    [[nodiscard]] TqvSQLBuildJoinType JoinType() const { return FJoinType; }
    void setJoinType(TqvSQLBuildJoinType t) { FJoinType = t; }
    [[nodiscard]] const TqvConnectLines& Lines() const { return FLines; }

    void CalcLines();
    // The cursor in designer client coordinates.
    [[nodiscard]] bool HitTest(QPoint p) const;

private:
    TqvSQLDesigner* FOwner;
    TqvSQLBuildTable* FFromTable;
    TqvSQLBuildTable* FToTable;
    QString FFromColumn;
    QString FToColumn;
    TqvSQLBuildConnectType FConnectType = ctEQ;
    TqvSQLBuildJoinType FJoinType = jtInner;
    TqvConnectLines FLines{};
};

// Holds a designer's re-entry guard for a scope and puts back what it was.
class TqvDesignGuard {
public:
    explicit TqvDesignGuard(TqvSQLDesigner* designer);
    ~TqvDesignGuard();
    TqvDesignGuard(const TqvDesignGuard&) = delete;
    TqvDesignGuard& operator=(const TqvDesignGuard&) = delete;

private:
    TqvSQLDesigner* m_designer;
    bool m_was;
};

class TqvSQLDesigner : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kRange = 1024;
    static constexpr int kIncrement = 32;

    explicit TqvSQLDesigner(QWidget* parent = nullptr);
    ~TqvSQLDesigner() override;

    [[nodiscard]] TqvSQLType SQLType() const { return FSQLType; }
    void setSQLType(TqvSQLType value);
    [[nodiscard]] const QList<TqvSQLBuildTable*>& Tables() const { return FTables; }
    [[nodiscard]] QList<TqvSQLBuildConnect*> Connects() const;
    // Kept for as long as the connection lives; it goes back to none when it is destroyed.
    [[nodiscard]] ::Connection* Connection() const { return m_query.connection(); }
    void setConnection(::Connection* connection) { m_query.setConnection(connection); }
    [[nodiscard]] TqvStringGrid* Grid() const;
    void setGrid(TqvStringGrid* grid);
    [[nodiscard]] TqvMemo* SQLText() const;
    void setSQLText(TqvMemo* memo);
    [[nodiscard]] QString SaveSQL() const { return FSaveSQL; }
    void setSaveSQL(const QString& text);
    [[nodiscard]] bool SQLDesign() const { return FSQLDesign; }
    void setSQLDesign(bool on) { FSQLDesign = on; }
    [[nodiscard]] bool IsAzure() const { return FIsAzure; }
    void setIsAzure(bool on) { FIsAzure = on; }
    [[nodiscard]] TqvSQLBuildTable* Selected() const { return FSelected; }
    void setSelected(TqvSQLBuildTable* box);
    [[nodiscard]] QString ViewName() const { return FViewName; }
    void setViewName(const QString& name) { FViewName = name; }
    [[nodiscard]] TqvDesignState State() const { return FState; }

    // Frees every join, then every box.
    void Clear();
    // A new box, placed and filled from the catalog when a connection is set; the text is
    // not rewritten. Catalog errors of a named table reach the caller.
    TqvSQLBuildTable* AddTable(const QString& tableName);
    TqvSQLBuildTable* AddTable(const QString& tableName, const QString& alias);
    // Removes a box with its joins and its grid rows, then rewrites the text.
    void RemoveTable(TqvSQLBuildTable* box);
    TqvSQLBuildConnect* AddConnect(TqvSQLBuildTable* from, TqvSQLBuildTable* to, const QString& fromColumn,
                                   const QString& toColumn);
    void RemoveConnect(TqvSQLBuildConnect* connect);
    [[nodiscard]] int GetDBVer();
    [[nodiscard]] QString GetDefSchema();
    // The configured database of the connection; empty without one.
    [[nodiscard]] QString ConnectionDatabase() const;

    // The design written into the editor, and the editor's text read back into the design.
    virtual void DesignToSQL();
    virtual void SQLToDesign();
    // SQLToDesign where nothing above it can report: a catalog error is shown.
    void SQLToDesignShown();
    // Shows the reader's refusal of a statement; a standard warning box unless replaced.
    std::function<void(const QString& message)> OnRefused;

    // What the mouse and the drags do; the widgets' handlers call these.
    void ColumnsToGrid(TqvSQLBuildTable* box);
    [[nodiscard]] bool CanConnect(const TListBoxEx* source, const TListBoxEx* target, int targetRow) const;
    TqvSQLBuildConnect* ConnectDrop(const TListBoxEx* source, const TListBoxEx* target, int targetRow);
    void BeginMove(TqvSQLBuildTable* box, QPoint globalPos);
    void MoveTo(QPoint globalPos);
    void EndMove();
    void AliasChanged(TqvSQLBuildTable* box, const QString& oldAlias);
    void BoxGeometryChanged();
    [[nodiscard]] QPoint ScrollPos() const;
    [[nodiscard]] TqvSQLBuildConnect* ConnectAt(QPoint clientPos) const;
    [[nodiscard]] QStringList PickColumns() const;
    void PaintConnects(QPainter& painter);
    // Boxes are usable only while the editor holds the text the builder wrote or read.
    void UpdateEnabled();

signals:
    void OnConnectDblClick(TqvSQLDesigner* sender, TqvSQLBuildConnect* connect);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TqvSQLBuildTable;
    void writeDesign();
    void replaceText(const QString& text);
    void readDesign();
    void finishDesignStep();
    void createLayout();
    void connectSignals();
    void updateScrollRanges();
    void boxGone(TqvSQLBuildTable* box);
    void fillTable(TqvSQLBuildTable* box, const QString& tableName);
    void fillNamedTable(TqvSQLBuildTable* box, const QString& tableName);
    void focusChanged(QWidget* old, QWidget* now);

    // Grid contract.
    void gridSelectCell(int col, int row);
    void gridDrawCell(QPainter* painter, int col, int row, const QStyleOptionViewItem& option);
    void gridSetEditText(int col, int row);
    void gridPickList(int col, QStringList& items);
    void gridDrop(const TListBoxEx* source);
    void applyGridKind();
    void appendGridColumn(const QString& ref);
    void ensureEmptyLastRow();
    [[nodiscard]] bool gridRowBlank(int row) const;

    TqvSQLType FSQLType = sqltSelect;
    QList<TqvSQLBuildTable*> FTables;
    std::vector<std::unique_ptr<TqvSQLBuildConnect>> FConnects;
    QPointer<TqvStringGrid> FGrid;
    // The grid seen as plain widgets: its events and focus changes still arrive while it is
    // being destroyed, when it is no longer a TqvStringGrid.
    QPointer<QWidget> m_gridWidget;
    QPointer<QWidget> m_gridViewport;
    QPointer<TqvMemo> FSQLText;
    QString FSaveSQL;
    bool FSQLDesign = false;
    bool FIsAzure = false;
    TqvGraphicControl* FBackGround = nullptr;
    TqvDesignState FState = dsNormal;
    QPoint FDragStartPos;
    QPointer<TqvSQLBuildTable> FSelected;
    QString FViewName;
    mutable Query m_query;   // the catalog reads; its connection is the builder's
    bool m_destroying = false;
    std::vector<QMetaObject::Connection> m_gridLinks;
    std::vector<QMetaObject::Connection> m_memoLinks;
};
