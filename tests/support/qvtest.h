#pragma once
// Shared test support: readable QString output in failures and throw-away home folders.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

void PrintTo(const QString& s, std::ostream* os);
void PrintTo(const QByteArray& b, std::ostream* os);

// Points HOME and the XDG folders at a fresh temporary folder for its lifetime, so a
// test never reads or writes the real user's settings; restores the old values after.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return m_dir.path(); }
    QString configDir() const;   // $XDG_CONFIG_HOME
    QString dataDir() const;     // $XDG_DATA_HOME
    QString documentsDir() const;

private:
    QTemporaryDir m_dir;
    std::vector<std::pair<QByteArray, QByteArray>> m_saved;   // name, old value ("" = unset)
    std::vector<QByteArray> m_unset;
};

// A GoogleTest fixture with its own TempHome.
class TempHomeTest : public ::testing::Test {
protected:
    TempHome home;
};

// The tests/ folder of the source tree; a test executable also gets QV_TEST_DATA_DIR,
// the folder of its own sources, where its fixtures live.
QString testDataDir();
