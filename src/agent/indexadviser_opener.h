#pragma once
// The hand-over of a captured statement to a new index adviser window, which analyses it at
// once. The adviser registers itself here, so the capture windows need none of its headers;
// until it has, their command stays disabled.
#include <QString>

#include <functional>

class TfrmObject;

using IndexAdviserOpener = std::function<void(TfrmObject& owner, const QString& sql)>;
// nullptr removes it.
void SetIndexAdviserOpener(IndexAdviserOpener opener);
[[nodiscard]] bool HasIndexAdviserOpener();
// Opens the adviser on owner's connection with sql; false when none is registered.
bool OpenIndexAdviser(TfrmObject& owner, const QString& sql);
