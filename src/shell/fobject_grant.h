#pragma once
// The permission script of an object list window's connection (GRANT and DENY statements of
// one object's or one database's permissions). The catalog side lives in a higher library,
// which registers it at program start; script output and the table window call it here.
#include <QString>

#include <functional>

class QIODevice;
class TfrmObject;

// Writes to stream at its position: UTF-16LE when `memory`, else the option's text-file
// encoding, no byte-order mark. Catalog errors reach the caller.
using GrantOutputWriter = std::function<void(TfrmObject& list, const QString& Database, const QString& Schema,
                                              const QString& ObjectName, QIODevice& stream, bool memory, bool IsDB)>;
void SetGrantOutput(GrantOutputWriter writer);
[[nodiscard]] bool HasGrantOutput();

// TfrmObject.OutputGrant. Throws std::logic_error while no writer is registered, so a
// missing registration never passes for an object without permissions.
void OutputGrant(TfrmObject& list, const QString& Database, const QString& Schema, const QString& ObjectName,
                 QIODevice& stream, bool memory, bool IsDB);
