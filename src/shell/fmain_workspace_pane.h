#pragma once
// The main window's workspace pane: one list of remembered objects shown either as icons
// (large, small, or a list of names) or as a report with columns, both views over the same
// items and the same selection.
#include "controls/qvimagelist.h"
#include "core/qvsub_workspace.h"

#include <QList>
#include <QStackedWidget>

#include <functional>

class QAbstractItemView;
class QListView;
class QMimeData;
class QStandardItemModel;
class QTreeView;

class TWorkSpaceList : public QStackedWidget {
    Q_OBJECT
public:
    explicit TWorkSpaceList(const TqvImageList& images, QWidget* parent = nullptr);

    // The stored view styles: 0 large icons, 1 small icons, 2 list, 3 report.
    void SetViewStyle(int style);
    [[nodiscard]] int viewStyle() const { return m_style; }
    // The view the style shows; both views share the items and the selection.
    [[nodiscard]] QAbstractItemView* view() const;
    [[nodiscard]] QListView* iconView() const { return m_icons; }
    [[nodiscard]] QTreeView* reportView() const { return m_report; }

    // Replaces the items with these entries, in this order.
    void SetEntries(const QList<TqvWorkSpace>& entries);
    [[nodiscard]] int count() const;
    // An item's entry, the title being its caption as shown.
    [[nodiscard]] TqvWorkSpace entry(int row) const;
    // Selected rows in item order.
    [[nodiscard]] QList<int> selectedRows() const;
    void setSelected(int row, bool selected);
    // Starts editing the caption of row in the shown view.
    void EditCaption(int row);
    [[nodiscard]] bool isEditing() const;

    // Decides whether a drag from source may drop here; refused without one.
    using DropCheck = std::function<bool(QObject* source, const QMimeData* data)>;
    void SetDropCheck(DropCheck check) { m_dropCheck = std::move(check); }

Q_SIGNALS:
    void openRequested();                       // double click, or Enter outside editing
    void deleteRequested();                     // Delete outside editing
    void captionEdited(int row, const QString& text);   // the user finished editing a caption
    void dropped(QObject* source, const QMimeData* data);
    void popupRequested(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpView(QAbstractItemView* view);
    void itemChanged(int row);
    [[nodiscard]] const TqvImageList& largeImages() const;

    const TqvImageList& m_images;
    mutable TqvImageList m_large{QSize(32, 32)};
    QStandardItemModel* m_model = nullptr;
    QListView* m_icons = nullptr;
    QTreeView* m_report = nullptr;
    DropCheck m_dropCheck;
    int m_style = 1;
    bool m_filling = false;
};
