#include "controls/qvcomctrls.h"

#include "core/widgets/qvsub_msg.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

bool itemHolds(const TqvListItem& item, const QString& upperNeedle)
{
    if (upperAscii(item.caption).contains(upperNeedle))
        return true;
    return !item.subItems.isEmpty() && upperAscii(item.subItems.first()).contains(upperNeedle);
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
    for (int r = selected + 1; r < list->count() && found < 0; ++r) {
        if (itemHolds(list->item(r), needle))
            found = r;
    }
    for (int r = 0; r <= selected && found < 0; ++r) {
        if (itemHolds(list->item(r), needle))
            found = r;
    }
    if (found < 0) {
        MsgBox(u"検索対象が見つかりませんでした。"_s, MB_OK | MB_ICONWARNING);
        return;
    }
    list->selectOnly(found);
    list->scrollToTop(found);
}
