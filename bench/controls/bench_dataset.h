#pragma once
// A result held in memory for the grid benchmarks: fields "c0", "c1", ... filled without a
// server, so the figures measure the grids and not the fetch.
#include "platform/db/dbdataset.h"

#include <QString>

#include <optional>
#include <vector>

class BenchDataSet : public DataSet {
public:
    // typeOf(column) gives each field's type; textOf(row, column) each cell's text, or
    // nullopt for NULL.
    template <class TypeOf, class TextOf>
    void fill(int rows, int columns, int size, TypeOf typeOf, TextOf textOf)
    {
        std::vector<FieldDef> defs;
        for (int c = 0; c < columns; ++c) {
            FieldDef d;
            d.name = QStringLiteral("c%1").arg(c);
            d.type = typeOf(c);
            d.size = size;
            defs.push_back(d);
        }
        openWith(std::move(defs));
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const std::optional<QString> text = textOf(r, c);
                if (text)
                    store().appendCell(QStringView(*text));
                else
                    store().appendNull();
            }
            store().endRow();
        }
        addStoredRows(0);
        resetPosition();
    }
};
