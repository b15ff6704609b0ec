#pragma once
// The text of the support information: what the support desk asks for, one fact a line.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The program's version as users and support quote it.
inline constexpr char16_t kProgramVersion[] = u"3.1.1.0";

struct SupportFacts {
    QString programBitness;
    QString programPath;
    std::optional<QString> driverName;   // none without a connection
    QString managementStudio;
    QString importExport;
    QString profiler;
    // The operating-system block in order: name, bitness, version, service pack, user group,
    // UAC, memory. The first that throws ends the block; the lines before it stay.
    std::vector<std::function<QString()>> osFacts;
    QString userGroup;
    QString path;                        // the PATH variable as it stands
};

// The 21 entries of the support text, every label as support knows it. PATH takes one line
// an entry (split at ":"), the later ones indented by 23 blanks.
[[nodiscard]] QStringList SupportText(const SupportFacts& facts);
