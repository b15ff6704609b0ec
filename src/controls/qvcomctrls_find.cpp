/*
 * Searches the first two columns of a list for an edit box's text, with both sides passed through
 * upperAscii, from below the first selected row and wrapping round to end on that row.
 */
#include "controls/qvcomctrls.h"

#include "core/widgets/qvsub_msg.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

bool rowHolds(const TqvListView& list, int row, const QString& upperNeedle)
{
    return upperAscii(list.text(row, 0)).contains(upperNeedle)
        || upperAscii(list.text(row, 1)).contains(upperNeedle);
}

} // namespace

void FindInListView(QLineEdit* edit, TqvListView* list)
{
    edit->setFocus();
    if (edit->text().isEmpty())
        return;
    const QString needle = upperAscii(edit->text());
    const int selected = list->Selected();
    int found = -1;
    // With nothing selected, selected is -1, so this loop covers every row and the wrapping loop
    // has none left.
    for (int r = selected + 1; r < list->count() && found < 0; ++r) {
        if (rowHolds(*list, r, needle))
            found = r;
    }
    for (int r = 0; r <= selected && found < 0; ++r) {
        if (rowHolds(*list, r, needle))
            found = r;
    }
    if (found < 0) {
        MsgBox(u"検索対象が見つかりませんでした。"_s, MB_OK | MB_ICONWARNING);
        return;
    }
    list->selectOnly(found);
    list->scrollToTop(found);
}
