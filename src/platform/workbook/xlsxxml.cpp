/*
 * Reads the XML of workbook parts into pugixml trees, edits the trees in place and writes them
 * back as UTF-8. parseXml turns bytes into a document, the lookup and insert functions work on
 * nodes of it, and xmlBytes or nodeBytes serialises the result. Elements are found with their
 * prefix ignored, and new ones take the prefix of their parent. The node handles point into the
 * document, so it has to outlive them.
 */
#include "platform/workbook/xlsxxml.h"

#include "platform/workbook/workbookerror.h"

#include <cstring>
#include <string>

using namespace Qt::StringLiterals;

namespace {
// Whitespace-only text is kept (a cell text of one blank is data) and the declaration
// too, so a part we only adjust keeps its header.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata;

struct ByteWriter : pugi::xml_writer {
    QByteArray out;
    void write(const void* data, size_t size) override
    {
        out.append(static_cast<const char*>(data), qsizetype(size));
    }
};
}   // namespace

pugi::xml_document parseXml(const QByteArray& bytes, const QString& partName)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result r = doc.load_buffer(bytes.constData(), size_t(bytes.size()), kParseFlags,
                                                     pugi::encoding_auto);
    // A buffer that holds no element, an empty one for instance, counts as a parse failure too.
    if (!r)
        throw WorkbookError(WorkbookError::Kind::Damaged,
                            u"ブックの部品 %1 を読めません (%2)。"_s.arg(partName, qs(r.description())));
    return doc;
}

QByteArray xmlBytes(const pugi::xml_document& doc)
{
    ByteWriter w;
    // Raw format adds no line breaks or indentation. As whitespace text is kept on parsing, added
    // blanks would come back as text nodes at the next read.
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return w.out;
}

QByteArray nodeBytes(const pugi::xml_node& n)
{
    ByteWriter w;
    n.print(w, "", pugi::format_raw, pugi::encoding_utf8);
    return w.out;
}

// The result points into the node's own name and must not be used after the node is renamed or its
// document is gone.
const char* localName(const pugi::xml_node& n)
{
    const char* name = n.name();
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

pugi::xml_node childNamed(const pugi::xml_node& parent, const char* local)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && std::strcmp(localName(c), local) == 0)
            return c;
    // A null node tests false, and pugixml lets further reads on it return empty results.
    return {};
}

namespace {
std::string prefixedName(const pugi::xml_node& parent, const char* local)
{
    const char* name = parent.name();
    const char* colon = std::strchr(name, ':');
    // The colon is copied with the prefix: parent "x:a" and local "b" give "x:b", parent "a" gives
    // "b".
    std::string full = colon ? std::string(name, size_t(colon - name) + 1) : std::string();
    return full + local;
}
}   // namespace

pugi::xml_node appendPrefixed(pugi::xml_node parent, const char* local)
{
    return parent.append_child(prefixedName(parent, local).c_str());
}

pugi::xml_node insertOrdered(pugi::xml_node parent, const char* local,
                             std::initializer_list<const char*> order)
{
    // Stays -1 when `local` is not in `order`; the new element then goes before the first child
    // that is listed.
    int mine = -1;
    int i = 0;
    for (const char* o : order) {
        if (std::strcmp(o, local) == 0)
            mine = i;
        ++i;
    }
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        int rank = 0;
        for (const char* o : order) {
            if (std::strcmp(o, localName(c)) == 0)
                break;
            ++rank;
        }
        // With order {a, b, c} and local b, mine is 1: a child a (0) is passed and the new b goes
        // before c (2). An existing b is passed as well, so a second one lands behind it. Unlisted
        // children rank 3 and are skipped.
        if (rank < int(order.size()) && rank > mine)
            return parent.insert_child_before(prefixedName(parent, local).c_str(), c);
    }
    return appendPrefixed(parent, local);
}

void setAttr(pugi::xml_node n, const char* name, const QString& value)
{
    pugi::xml_attribute a = n.attribute(name);
    // Setting a value on a null attribute does nothing, so a missing one is appended first.
    if (!a)
        a = n.append_attribute(name);
    a.set_value(value.toUtf8().constData());
}
