#pragma once
// Typed text as input methods give it: numbers and dates typed in full-width forms.
#include <QString>

// Full-width digits, letters and signs as their ASCII forms and the ideographic space as a
// blank, one character for one: a part found in the result is at the same place in the text,
// so a refusal can quote what was typed.
[[nodiscard]] QString halfWidth(QString s);
