#pragma once
// The object list's row loop on its own: an open catalog query's rows become list items,
// read row by row until the end or Esc. The refill uses it per database; the benchmark
// measures it against a raw fetch.
#include <QString>

class Query;
class QWidget;
class TqvListView;

struct ObjectListFill {
    QString typed;              // the trimmed find-box text: names not holding it are skipped
    bool dropFragment = false;  // leave out columns 7 and 8 (the index fragmentation figures)
    QWidget* repaint = nullptr; // repainted after every row (the progress option), else rows go in blocks
};

// Reads q from its current row to the end, or until Esc (stopped set). A read that fails
// half-way keeps the rows so far in the list and throws its error on.
void FillObjectList(Query& q, TqvListView& list, const ObjectListFill& fill, bool& stopped);
