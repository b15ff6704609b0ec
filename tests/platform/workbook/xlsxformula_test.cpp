/*
 * Runs shiftFormula over a table of formulas, each with a row and a column offset, and compares
 * the text it returns with the expected one.
 */
#include "platform/workbook/xlsxformula.h"

#include "support/qvtest.h"

namespace xlsxformula_test {

using namespace Qt::StringLiterals;

TEST(ShiftFormula, MovesRelativeReferencesOnly)
{
    struct Case {
        const char* why;
        QString in;
        int rows;
        int columns;
        QString out;
    };
    // With 2 rows and 1 column, C5 becomes D7, $A1 becomes $A3 and A$1 becomes B$1, as a $ pins
    // only the part after it. Moving A1 up by 1 would need row 0, so it turns into #REF!.
    const Case cases[] = {
        {"cell", u"A5&C5"_s, 2, 0, u"A7&C7"_s},
        {"absolute parts stay", u"SUM($C$5:C5)+$A1+A$1"_s, 2, 1, u"SUM($C$5:D7)+$A3+B$1"_s},
        {"other sheet", u"'My Sheet'!B2*Data!C3"_s, 1, 0, u"'My Sheet'!B3*Data!C4"_s},
        {"whole columns and rows", u"SUM(A:B)+SUM(3:4)"_s, 1, 1, u"SUM(B:C)+SUM(4:5)"_s},
        {"functions and names", u"LOG10(A1)+TRUE+Sheet1!A1"_s, 1, 0, u"LOG10(A2)+TRUE+Sheet1!A2"_s},
        {"strings untouched", u"\"A1 \"\"B2\"\"\"&A1"_s, 1, 0, u"\"A1 \"\"B2\"\"\"&A2"_s},
        {"table references untouched", u"SUM(Table1[[#This Row],[A1]])"_s, 1, 0, u"SUM(Table1[[#This Row],[A1]])"_s},
        {"numbers untouched", u"A1*1.5+2"_s, 3, 0, u"A4*1.5+2"_s},
        {"moved off the sheet", u"A1+B2"_s, -1, 0, u"#REF!+B1"_s},
        {"beyond the last column is a name", u"XFE1+A1"_s, 0, 1, u"XFE1+B1"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(shiftFormula(c.in, c.rows, c.columns), c.out);
    }
}

} // namespace xlsxformula_test
