#pragma once
// Small pugixml helpers shared by the package parts. Elements are matched by their
// local name, so a part written with a namespace prefix ("x:sheet") reads the same.
#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <initializer_list>

pugi::xml_document parseXml(const QByteArray& bytes, const QString& partName);
QByteArray xmlBytes(const pugi::xml_document& doc);

const char* localName(const pugi::xml_node& n);
pugi::xml_node childNamed(const pugi::xml_node& parent, const char* local);
// A new child with the parent's namespace prefix, placed where the schema's sequence
// wants it: before the first existing child that comes later in `order`.
pugi::xml_node insertOrdered(pugi::xml_node parent, const char* local,
                             std::initializer_list<const char*> order);
pugi::xml_node appendPrefixed(pugi::xml_node parent, const char* local);

inline QString qs(const char* utf8) { return QString::fromUtf8(utf8); }
inline QString attrText(const pugi::xml_node& n, const char* name)
{
    return QString::fromUtf8(n.attribute(name).value());
}
void setAttr(pugi::xml_node n, const char* name, const QString& value);
// The element as XML text, without declaration.
QByteArray nodeBytes(const pugi::xml_node& n);
