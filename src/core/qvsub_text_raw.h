#pragma once
// Quoting with the option passed in, for builders that get it from their environment.
#include "core/qvsub_text.h"

// QuoteName with `always` standing for UseLowerName; a `raw` name (read from the catalog) is
// never taken as already quoted and is quoted when it is a reserved word.
[[nodiscard]] QString QuoteIdentifier(const QString& name, BracketRule rule);
