// Cell formats derived from a template's own: the text marker of an apostrophe entry, the
// right alignment of numbers kept as text, and number formats set on whole columns and rows.
#include "platform/workbook/workbook.h"

#include "platform/workbook/workbook_parts.h"
#include "platform/workbook/xlsxxml.h"

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Formats every spreadsheet program knows by number; others are declared in the styles.
int builtinFormat(const QString& format)
{
    // The match is exact, so "0.00" gives 2 while "0.000" gives -1 and has to be declared in the
    // styles.
    static const std::pair<const char16_t*, int> kBuiltin[] = {
        {u"General", 0}, {u"0", 1}, {u"0.00", 2}, {u"#,##0", 3}, {u"#,##0.00", 4},
        {u"0%", 9}, {u"0.00%", 10}, {u"0.00E+00", 11}, {u"@", 49},
    };
    for (const auto& [text, id] : kBuiltin)
        if (format == QStringView(text))
            return id;
    return -1;
}

// Returns the id of a format already declared with the same code, or declares it under the next
// free id. Ids below 164 are reserved for the built-in formats, so the search starts there: with
// 164 and 170 taken, the new format gets 171.
int declaredFormat(pugi::xml_node styleSheet, const QString& format)
{
    pugi::xml_node fmts = childNamed(styleSheet, "numFmts");
    int next = 164;
    for (pugi::xml_node f = fmts.first_child(); f; f = f.next_sibling()) {
        if (attrText(f, "formatCode") == format)
            return f.attribute("numFmtId").as_int();
        next = std::max(next, f.attribute("numFmtId").as_int() + 1);
    }
    // The schema wants numFmts ahead of the other style lists, hence the prepend. The new element
    // borrows the root's namespace prefix: a root "x:styleSheet" gives "x:numFmts".
    if (!fmts)
        fmts = styleSheet.prepend_child((std::string(styleSheet.name(), size_t(localName(styleSheet) - styleSheet.name()))
                                         + "numFmts").c_str());
    pugi::xml_node f = appendPrefixed(fmts, "numFmt");
    setAttr(f, "numFmtId", QString::number(next));
    setAttr(f, "formatCode", format);
    int count = 0;
    for (pugi::xml_node c = fmts.first_child(); c; c = c.next_sibling())
        ++count;
    setAttr(fmts, "count", QString::number(count));
    return next;
}

// The built-in formats that show a date or a time: the general ones and those of the East
// Asian locales.
bool builtinDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// A format code shows a date when a date or time field stands outside its quoted texts,
// escapes and bracketed parts ("[Red]", "[$-411]"); "General" and "@" never do.
bool dateFormatCode(const QString& code)
{
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            quoted = c != u'"';
        } else if (bracket) {
            bracket = c != u']';
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'[') {
            bracket = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;   // the next character is literal (or a fill or spacing one)
        } else if (QStringView(code).mid(i).startsWith(u"General", Qt::CaseInsensitive)) {
            // Six here and one from the loop pass over all seven letters; otherwise the G would
            // count as an era field.
            i += 6;
        } else if ((c == u'e' || c == u'E') && i + 1 < code.size() && (code[i + 1] == u'+' || code[i + 1] == u'-')) {
            // Without this, "0.00E+00" would be taken for a date.
            ++i;   // a scientific exponent, not the era year
        } else if (QStringView(u"yYmMdDhHsSeEgG").contains(c)) {
            return true;
        }
    }
    return false;
}

}   // namespace

void Workbook::readStyles()
{
    if (m->stylesRead)
        return;
    // Set before the lookup, so a package without a styles part is not searched again; its styles
    // document simply stays empty.
    m->stylesRead = true;
    if (const Relationship* r = m->rels.firstOfType(u"styles"_s)) {
        m->stylesPart = resolveTarget(m->bookPart, r->target);
        m->styles = parseXml(m->pkg.bytes(m->stylesPart), m->stylesPart);
    }
}

// Answers are cached by style index. They stay valid because deriveStyle appends formats and
// leaves the existing ones alone. An index past the end of cellXfs keeps id 0, the General format,
// and so is no date.
bool Workbook::isDateStyle(quint32 style)
{
    if (const auto it = m->dateStyles.find(style); it != m->dateStyles.end())
        return it->second;
    readStyles();
    const pugi::xml_node sheet = m->styles.document_element();
    quint32 index = 0;
    int id = 0;
    for (pugi::xml_node x = childNamed(sheet, "cellXfs").first_child(); x; x = x.next_sibling()) {
        if (x.type() != pugi::node_element)
            continue;
        if (index++ == style) {
            id = x.attribute("numFmtId").as_int();
            break;
        }
    }
    bool date = builtinDateFormat(id);
    // Declared formats are judged by their code, looked up by id in numFmts.
    if (!date && id >= 164) {
        for (pugi::xml_node f = childNamed(sheet, "numFmts").first_child(); f; f = f.next_sibling())
            if (f.attribute("numFmtId").as_int() == id)
                date = dateFormatCode(attrText(f, "formatCode"));
    }
    m->dateStyles[style] = date;
    return date;
}

// Appends a changed copy of a cell format and returns the copy's index. The result is remembered
// under the style and the key, so many cells with the same change share one format. The key must
// therefore name the change completely.
quint32 Workbook::deriveStyle(quint32 style, const QString& key, const std::function<void(pugi::xml_node&)>& change)
{
    if (const auto it = m->derived.find({style, key}); it != m->derived.end())
        return it->second;
    readStyles();
    pugi::xml_node xfs = childNamed(m->styles.document_element(), "cellXfs");
    pugi::xml_node base;
    quint32 count = 0;
    for (pugi::xml_node x = xfs.first_child(); x; x = x.next_sibling()) {
        if (x.type() != pugi::node_element)
            continue;
        if (count == style)
            base = x;
        ++count;
    }
    // A style index without a format comes back unchanged, and nothing is remembered or marked
    // dirty.
    if (!base)
        return style;
    pugi::xml_node copy = xfs.append_copy(base);
    // The change is made to the copy, since other cells may still use the source format.
    change(copy);
    setAttr(xfs, "count", QString::number(count + 1));
    m->stylesDirty = true;
    // Indexes count from zero, so the old count is the copy's index: with 5 formats before, the
    // copy is number 5 and the count attribute says 6.
    m->derived[{style, key}] = count;
    return count;
}

quint32 Workbook::quotedStyle(quint32 style)
{
    return deriveStyle(style, u"quotePrefix"_s, [](pugi::xml_node& xf) { setAttr(xf, "quotePrefix", u"1"_s); });
}

quint32 Workbook::formattedStyle(quint32 style, const QString& numberFormat)
{
    // The format text is part of the key, so "0.00" and "0%" on the same base style give two
    // separate formats.
    return deriveStyle(style, u"numFmt:"_s + numberFormat, [&](pugi::xml_node& xf) {
        int id = builtinFormat(numberFormat);
        if (id < 0)
            id = declaredFormat(m->styles.document_element(), numberFormat);
        setAttr(xf, "numFmtId", QString::number(id));
        setAttr(xf, "applyNumberFormat", u"1"_s);
    });
}

quint32 Workbook::rightAlignedStyle(quint32 style)
{
    return deriveStyle(style, u"alignRight"_s, [](pugi::xml_node& xf) {
        pugi::xml_node align = childNamed(xf, "alignment");
        // The alignment element has to stand before protection and extLst, so it cannot just be
        // appended.
        if (!align)
            align = insertOrdered(xf, "alignment", {"alignment", "protection", "extLst"});
        setAttr(align, "horizontal", u"right"_s);
        setAttr(xf, "applyAlignment", u"1"_s);
    });
}
