/*
 * Subtracts 32 from each letter a-z, leaving other UTF-16 units alone.
 */
#include "core/qvsub_ascii.h"

QString upperAscii(QString s)
{
    for (QChar& c : s) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return s;
}
