#pragma once
#include <QString>

// `s` with the ASCII letters a-z upper-cased and every other character unchanged, so
// that names compare without regard to case the same way in every locale.
[[nodiscard]] QString upperAscii(QString s);
