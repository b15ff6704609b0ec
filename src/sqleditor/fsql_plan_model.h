#pragma once
// Which text of the SQL window's run lines plan mode explains.
#include <QString>
#include <QStringList>

// The run lines up to, not including, the first line that reads "/" after trimming (all of
// them when none does; "go" lines are ordinary text here), with comments stripped and cut
// before the first ";", joined by CR LF.
[[nodiscard]] QString PlanStatementText(const QStringList& runLines);
