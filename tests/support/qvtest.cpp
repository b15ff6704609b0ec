/*
 * Gives GoogleTest quoted text for Qt strings and swaps the process's home variables for a
 * temporary tree. The constructor records the old state of each variable before it overwrites any,
 * and the destructor puts that state back. The environment is shared by the whole process, so
 * overlapping instances have to end in the reverse order of their creation.
 */
#include "support/qvtest.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {
// Each variable the constructor sets has to be listed here, or it would keep naming the deleted
// folder afterwards.
const char* const kVars[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                             "XDG_STATE_HOME", "XDG_DOCUMENTS_DIR", "XDG_RUNTIME_DIR"};
}

void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << '"' << b.toStdString() << '"';
}

TempHome::TempHome()
{
    for (const char* name : kVars) {
        // A variable that is set but empty counts as set, and is restored as empty rather than
        // removed.
        if (qEnvironmentVariableIsSet(name))
            m_saved.emplace_back(name, qgetenv(name));
        else
            m_unset.emplace_back(name);
    }
    const QString root = m_dir.path();
    QDir(root).mkpath(u"config"_s);
    QDir(root).mkpath(u"data"_s);
    QDir(root).mkpath(u"cache"_s);
    QDir(root).mkpath(u"state"_s);
    QDir(root).mkpath(u"Documents"_s);
    QDir(root).mkpath(u"runtime"_s);
    // The XDG rules ask for a runtime folder only its owner can access (mode 0700), and Qt checks
    // for that.
    QFile::setPermissions(root + u"/runtime"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + u"/config"_s).toUtf8());
    qputenv("XDG_DATA_HOME", (root + u"/data"_s).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + u"/cache"_s).toUtf8());
    qputenv("XDG_STATE_HOME", (root + u"/state"_s).toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (root + u"/Documents"_s).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + u"/runtime"_s).toUtf8());
}

// The variables are restored before the member m_dir is destroyed, so they no longer name the
// folder when it is removed.
TempHome::~TempHome()
{
    for (const auto& [name, value] : m_saved)
        qputenv(name.constData(), value);
    for (const auto& name : m_unset)
        qunsetenv(name.constData());
}

QString TempHome::configDir() const { return path() + u"/config"_s; }
QString TempHome::dataDir() const { return path() + u"/data"_s; }
QString TempHome::documentsDir() const { return path() + u"/Documents"_s; }

QString testDataDir()
{
    return QStringLiteral(QV_TEST_DATA_DIR);
}
