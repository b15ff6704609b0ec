#pragma once
// A script source for the lists' script runs: each object's script is "-- " + its name and a
// CR LF; an object named in failures has none, one named in skipped is written without a part.
#include "shell/fobject_print.h"

#include <QHash>
#include <QString>

class ScriptsWithFailures final : public IObjectScriptSource {
public:
    QHash<QString, QString> failures;   // object name -> why it has no script
    QHash<QString, QString> skipped;    // object name -> the part left out, with why

    QString OutputScript(TfrmObject& list, const ObjectScriptRequest& request) override
    {
        return ScriptForFile(list, request).text;
    }
    ObjectScriptText ScriptForFile(TfrmObject&, const ObjectScriptRequest& request) override
    {
        if (failures.contains(request.ObjectName))
            return {QString(), failures.value(request.ObjectName), QString()};
        return {QStringLiteral("-- ") + request.ObjectName + QStringLiteral("\r\n"), QString(),
                skipped.value(request.ObjectName)};
    }
};
