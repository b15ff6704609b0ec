#pragma once
// What an object list row carries when it is dragged out of the list: editors, the workspace
// and the query builder read the objects back, whatever window they live in.
#include <QByteArray>
#include <QList>
#include <QString>

class QMimeData;

struct DraggedObject {
    int objectType = 0;      // the row's picture, which is its object type
    QString database;
    QString schema;
    QString name;
    QString parent;          // the table of an index or constraint, else empty
    bool operator==(const DraggedObject&) const = default;
};

// The MIME type of dragged object list rows.
inline constexpr char kObjectListMimeType[] = "application/x-qv-object-list";

[[nodiscard]] QByteArray EncodeDraggedObjects(const QList<DraggedObject>& objects);
// The objects a drag carries; empty when it carries none, or what it carries is damaged.
[[nodiscard]] QList<DraggedObject> DecodeDraggedObjects(const QMimeData* data);
