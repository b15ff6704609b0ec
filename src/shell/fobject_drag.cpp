/*
 * Packs dragged object rows into compact JSON bytes and reads them back from a drag's MIME data.
 * Both directions go through an array with one object per row, so the five keys must stay the same
 * in the encoder and the decoder.
 */
#include "shell/fobject_drag.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

using namespace Qt::StringLiterals;

QByteArray EncodeDraggedObjects(const QList<DraggedObject>& objects)
{
    QJsonArray list;
    for (const DraggedObject& o : objects) {
        list.append(QJsonObject{{u"type"_s, o.objectType},
                                {u"database"_s, o.database},
                                {u"schema"_s, o.schema},
                                {u"name"_s, o.name},
                                {u"parent"_s, o.parent}});
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

QList<DraggedObject> DecodeDraggedObjects(const QMimeData* data)
{
    QList<DraggedObject> objects;
    if (!data || !data->hasFormat(QString::fromLatin1(kObjectListMimeType)))
        return objects;
    const QJsonDocument doc = QJsonDocument::fromJson(data->data(QString::fromLatin1(kObjectListMimeType)));
    if (!doc.isArray())
        return objects;
    for (const QJsonValue& value : doc.array()) {
        const QJsonObject o = value.toObject();
        // One entry without a numeric type or a text name discards the whole list, entries already
        // read included. A missing database, schema or parent only becomes an empty string.
        if (!o.value(u"type"_s).isDouble() || !o.value(u"name"_s).isString())
            return {};
        objects.append({o.value(u"type"_s).toInt(), o.value(u"database"_s).toString(),
                        o.value(u"schema"_s).toString(), o.value(u"name"_s).toString(),
                        o.value(u"parent"_s).toString()});
    }
    return objects;
}
