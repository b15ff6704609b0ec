#pragma once
// The inside of a Workbook: its package and the parts it edits.
#include "platform/workbook/worksheet.h"
#include "platform/workbook/xlsxpackage.h"

#include <pugixml.hpp>

#include <map>
#include <memory>
#include <vector>

struct BookParts {
    Package pkg;
    QString bookPart;                 // "xl/workbook.xml"
    pugi::xml_document book;
    Relationships rels;               // of the workbook part
    pugi::xml_document types;         // [Content_Types].xml
    pugi::xml_document styles;
    QString stylesPart;
    bool stylesRead = false;
    std::map<std::pair<quint32, QString>, quint32> derived;   // (style, change) -> new style
    std::map<quint32, bool> dateStyles;                        // style -> shows a date
    bool bookDirty = false;
    bool relsDirty = false;
    bool typesDirty = false;
    bool stylesDirty = false;
    // Only a template brings a calculation chain and nothing adds one: once it is gone (or
    // was never there) every change need not look again.
    bool calcChainGone = false;
    std::vector<std::unique_ptr<Worksheet>> sheets;
    int active = 0;

    pugi::xml_node sheetsNode() const;
    pugi::xml_node sheetNode(const Worksheet& s) const;
    pugi::xml_node namesNode() const;
    std::string relIdAttr();
    QString overrideType(const QString& part) const;
    void addOverride(const QString& part, const QString& type);
    void removeOverride(const QString& part);
    void dropCalcChain();
};

// Sheet references in a defined name's formula: "Name!" or "'My name'!" for `sheet`
// (case-insensitive) become `replacement` (which carries its own "!").
QString replaceSheetRefs(const QString& formula, const QString& sheet, const QString& replacement);
// The sheet name as a formula writes it, quoted when it must be.
QString quoteSheetName(const QString& name);
