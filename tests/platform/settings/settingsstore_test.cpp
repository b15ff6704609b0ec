/*
 * Pins down what the settings store keeps true of its JSON file: typed values survive a save,
 * names match without regard to case, a bad file is set aside, and a failed save changes nothing
 * on disk. Tests of saving set values, flush, then open the same path again, so they judge what
 * reached the disk and not what memory holds. Several instances on one path play several running
 * programs, which meet only through the file and its lock file. The fixture's helpers read, write,
 * age and lock those files directly, behind the store's back.
 */
#include "platform/settings/settingsstore.h"

#include "support/filesizelimit.h"
#include "support/qvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QThread>

#include <csignal>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace settingsstore_test {

using namespace Qt::StringLiterals;

namespace {

class SettingsStoreTest : public TempHomeTest {
protected:
    QString file() const { return home.configDir() + u"/store/settings.json"_s; }

    // Lists settings.json itself along with whatever lies next to it, so a stray lock file or
    // temporary copy shows up in a comparison. Sorted, because callers compare whole lists.
    QStringList filesBeside() const
    {
        QStringList names = QDir(home.configDir() + u"/store"_s).entryList(QDir::Files);
        names.sort();
        return names;
    }

    // Replaces the whole content and creates the directory first, since some tests call it before
    // any store has saved. The ASSERT returns from this helper only; the calling test runs on.
    static void writeRaw(const QString& path, const QByteArray& data)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    // Sets the modification time one hour back, which puts the file before the start of this test
    // run. The file has to be open for setFileTime to work.
    static void makeOld(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                  QFileDevice::FileModificationTime));
    }

    // Holds the save lock the way another running instance does while it saves.
    class OtherSave {
    public:
        // flock belongs to the open file description, not to the process, so this separate open()
        // conflicts with a store in the same process just as another program's would. LOCK_NB
        // makes an already held lock fail the test at once instead of hanging it.
        explicit OtherSave(const QString& storeFile)
            : m_fd(::open(QFile::encodeName(storeFile + u".lock"_s).constData(), O_RDWR | O_CREAT, 0600))
        {
            EXPECT_EQ(::flock(m_fd, LOCK_EX | LOCK_NB), 0);
        }
        // Closing the only descriptor releases the lock but leaves the lock file on disk.
        ~OtherSave() { ::close(m_fd); }
        // A copy would close the same descriptor a second time, and by then the number could
        // belong to another file.
        OtherSave(const OtherSave&) = delete;
        OtherSave& operator=(const OtherSave&) = delete;

    private:
        int m_fd;
    };

    // A file that can't be opened reads as empty, so a comparison with known non-empty bytes also
    // proves that the file exists.
    static QByteArray readRaw(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(SettingsStoreTest, KeepsTypesApartAcrossSaveAndLoad)
{
    {
        auto s = SettingsStore::openFile(file());
        // The three spellings of this path, with a leading backslash, with slashes and with plain
        // backslashes, must name one key; the lookups below find all the values under it.
        s->setValue(u"\\Software\\Tolvaris\\QVL3"_s, u"Version"_s, quint32(80004));
        s->setValue(u"Software/Tolvaris/QVL3"_s, u"DateFormat"_s, u"yyyy/MM/dd"_s);
        // The length is passed because the data starts with a zero byte, where a plain C string
        // would end.
        s->setValue(u"Software\\Tolvaris\\QVL3\\X"_s, u"Blob"_s, QByteArray("\x00\xff\x01", 3));
        // A string that looks like a number must come back as a string, not as a dword.
        s->setValue(u"Software\\Tolvaris\\QVL3"_s, u"Digit"_s, u"1"_s);
        // The largest dword does not fit a signed 32-bit integer, so it shows a loader that goes
        // through int.
        s->setValue(u"Software\\Tolvaris\\QVL3"_s, u"Big"_s, quint32(0xFFFFFFFF));
        s->flush();
        EXPECT_FALSE(s->isDirty());
    }
    auto s = SettingsStore::openFile(file());
    EXPECT_TRUE(s->damagedFile().isEmpty());
    EXPECT_EQ(s->value(u"software\\TOLVARIS\\qvl3"_s, u"version"_s), SettingsValue(quint32(80004)));
    EXPECT_EQ(s->value(u"Software\\Tolvaris\\QVL3"_s, u"DateFormat"_s), SettingsValue(u"yyyy/MM/dd"_s));
    EXPECT_EQ(s->value(u"Software\\Tolvaris\\QVL3\\X"_s, u"Blob"_s), SettingsValue(QByteArray("\x00\xff\x01", 3)));
    EXPECT_EQ(s->value(u"Software\\Tolvaris\\QVL3"_s, u"Digit"_s), SettingsValue(u"1"_s));
    EXPECT_EQ(s->value(u"Software\\Tolvaris\\QVL3"_s, u"Big"_s), SettingsValue(quint32(0xFFFFFFFF)));
    EXPECT_EQ(s->keyNames(u"Software\\Tolvaris"_s), QStringList{u"QVL3"_s});
    EXPECT_FALSE(s->value(u"Software\\Tolvaris\\QVL3"_s, u"Missing"_s).has_value());
    // Neither the group nor others may read the saved file.
    EXPECT_EQ(QFileInfo(file()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

// Runs of digits compare by their number and letters without case: "2" comes before "10", and
// "db1" before "DB2" before "DB10". Value names follow the same disregard for case, so "A"
// precedes "b".
TEST_F(SettingsStoreTest, EnumeratesNumericNamesInNumericOrder)
{
    auto s = SettingsStore::inMemory();
    for (const QString& n : {u"10"_s, u"2"_s, u"1"_s, u"0"_s, u"DB10"_s, u"DB2"_s, u"db1"_s, u"Alpha"_s})
        s->createKey(u"R\\"_s + n);
    EXPECT_EQ(s->keyNames(u"R"_s),
              (QStringList{u"0"_s, u"1"_s, u"2"_s, u"10"_s, u"Alpha"_s, u"db1"_s, u"DB2"_s, u"DB10"_s}));
    for (const QString& n : {u"b"_s, u"A"_s, u"c"_s})
        s->setValue(u"R"_s, n, quint32(1));
    EXPECT_EQ(s->valueNames(u"R"_s), (QStringList{u"A"_s, u"b"_s, u"c"_s}));
}

// Sorting needs a strict order: no name before itself, and no cycles. All 14 × 14 × 14
// combinations are tried, since a rule that treats digits as numbers in one pair and as characters
// in another can look right pair by pair and still form a circle.
TEST(SettingsStoreOrder, NameOrderIsConsistentBeyondAsciiDigits)
{
    // Fullwidth and other digits, letters between them and ASCII digits, runs with zeros.
    const QStringList names{u"a２"_s, u"a10"_s, u"az"_s, u"a9"_s, u"a٣"_s, u"a01"_s, u"a1"_s,
                            u"A1"_s, u"a"_s, u"a-"_s, u"a１０"_s, u"b"_s, u"a1b"_s, u"a01a"_s};
    for (const QString& x : names) {
        EXPECT_FALSE(SettingsStore::nameLess(x, x)) << x.toStdString();
        for (const QString& y : names) {
            // Exactly one direction must hold for two different names. "a1", "A1" and "a01" are
            // equal by number and letter, so something further has to decide between them.
            if (x != y) {
                EXPECT_NE(SettingsStore::nameLess(x, y), SettingsStore::nameLess(y, x))
                    << x.toStdString() << " " << y.toStdString();
            }
            for (const QString& z : names) {
                if (SettingsStore::nameLess(x, y) && SettingsStore::nameLess(y, z)) {
                    EXPECT_TRUE(SettingsStore::nameLess(x, z))
                        << x.toStdString() << " < " << y.toStdString() << " < " << z.toStdString();
                }
            }
        }
    }
}

TEST_F(SettingsStoreTest, DeletesWholeSubtreeOnly)
{
    auto s = SettingsStore::inMemory();
    s->setValue(u"R\\GUI\\MAIN"_s, u"Left"_s, quint32(10));
    s->setValue(u"R\\GUI\\MAIN\\Deeper"_s, u"X"_s, quint32(1));
    // Shares its first letters with GUI but is a sibling. Matching the bare text "R\GUI" as a
    // prefix would delete it too.
    s->setValue(u"R\\GUIDE"_s, u"Y"_s, quint32(2));
    s->setValue(u"R"_s, u"Version"_s, quint32(80003));
    EXPECT_TRUE(s->deleteKey(u"r\\gui"_s));
    EXPECT_FALSE(s->keyExists(u"R\\GUI"_s));
    EXPECT_FALSE(s->keyExists(u"R\\GUI\\MAIN\\Deeper"_s));
    EXPECT_TRUE(s->keyExists(u"R\\GUIDE"_s));
    EXPECT_TRUE(s->value(u"R"_s, u"Version"_s).has_value());
    // The key is already gone, and deleting it again reports false without an error.
    EXPECT_FALSE(s->deleteKey(u"R\\GUI"_s));
    // A path of separators alone names no key below the root, and the root can't be deleted.
    EXPECT_THROW(s->deleteKey(u"\\"_s), SettingsError);
}

TEST_F(SettingsStoreTest, DamagedFileLoadsEmptyAndIsKeptAside)
{
    // The cases range from bytes that are no JSON at all to well-formed JSON of the wrong shape,
    // such as a dword of -1. One bad value is enough to reject the whole file.
    struct Case { const char* why; QByteArray data; };
    const Case cases[] = {
        {"garbage", QByteArray("\x01\x02 not a settings file \xff\x00", 26)},
        {"cut mid-write", QByteArray(R"({"format":"Quarvel settings","version":1,"root":{"values":{"A":{"dwo)")},
        {"wrong value type", QByteArray(R"({"format":"Quarvel settings","version":1,"root":{"values":{"A":{"dword":"x"}}}})")},
        {"other document", QByteArray(R"({"hello":1})")},
        {"negative dword", QByteArray(R"({"format":"Quarvel settings","version":1,"root":{"values":{"A":{"dword":-1}}}})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts with an empty directory; otherwise the copy set aside by the case
        // before would spoil the file count below.
        QDir(home.configDir() + u"/store"_s).removeRecursively();
        writeRaw(file(), c.data);
        auto s = SettingsStore::openFile(file());
        EXPECT_TRUE(s->keyNames(QString()).isEmpty());
        ASSERT_FALSE(s->damagedFile().isEmpty());
        EXPECT_EQ(readRaw(s->damagedFile()), c.data);
        s->setValue(u"R"_s, u"A"_s, quint32(1));
        s->flush();
        // The save that follows must go to a new settings.json and leave the copy as it was. The
        // two files counted next are these; no lock file or temporary copy may remain.
        EXPECT_EQ(readRaw(s->damagedFile()), c.data);
        EXPECT_EQ(filesBeside().size(), 2);
        EXPECT_EQ(SettingsStore::openFile(file())->value(u"R"_s, u"A"_s), SettingsValue(quint32(1)));
    }
}

TEST_F(SettingsStoreTest, FailedSaveLeavesPreviousFileWholeAndKeepsChanges)
{
    auto s = SettingsStore::openFile(file());
    s->setValue(u"R"_s, u"A"_s, u"first"_s);
    s->flush();
    const QByteArray before = readRaw(file());

    // A disk that fills up mid-write, for any user including root: the file size limit.
    s->setValue(u"R"_s, u"A"_s, QString(20000, u'x'));
    {
        // 20000 characters can't fit in 4096 bytes, so the write breaks off partway. The block
        // ends the limit before the later save that has to succeed.
        const FileSizeLimit limit(4096);
        try {
            s->flush();
            ADD_FAILURE() << "a save past the file size limit succeeded";
        } catch (const SettingsError& e) {
            EXPECT_EQ(e.kind(), SettingsError::Kind::WriteFailed);
        }
    }
    // The change still counts as unsaved, so a later flush can try again.
    EXPECT_TRUE(s->isDirty());
    EXPECT_EQ(readRaw(file()), before);

    s->setValue(u"R"_s, u"A"_s, u"second"_s);
    s->flush();
    EXPECT_EQ(SettingsStore::openFile(file())->value(u"R"_s, u"A"_s), SettingsValue(u"second"_s));
    // The failed attempt must not leave its partial copy behind, nor its lock file.
    EXPECT_EQ(filesBeside(), QStringList{u"settings.json"_s});
}

TEST_F(SettingsStoreTest, AFailureOnlyTheLastBufferedWriteMeetsStillFailsTheSave)
{
    auto s = SettingsStore::openFile(file());
    s->setValue(u"R"_s, u"A"_s, u"first"_s);
    s->flush();
    const QByteArray before = readRaw(file());

    // A few bytes more than the old file: the whole text waits in the file's write buffer
    // and meets the full disk only when that buffer is written out.
    s->setValue(u"R"_s, u"A"_s, u"second value"_s);
    {
        // The limit is exactly the old file's size. "second value" is 7 characters longer than
        // "first", so the new text just fails to fit.
        const FileSizeLimit limit(rlim_t(before.size()));
        EXPECT_THROW(s->flush(), SettingsError);
    }
    EXPECT_EQ(readRaw(file()), before);
    EXPECT_EQ(filesBeside(), QStringList{u"settings.json"_s});
    // Nothing is set again before this call: the change that failed to save must still be pending
    // and now reach the file.
    s->flush();
    EXPECT_EQ(SettingsStore::openFile(file())->value(u"R"_s, u"A"_s), SettingsValue(u"second value"_s));
}

TEST_F(SettingsStoreTest, TwoInstancesSavingDoNotUndoEachOther)
{
    auto first = SettingsStore::openFile(file());
    first->setValue(u"R\\WORKSPACE\\0"_s, u"Title"_s, u"old"_s);
    first->setValue(u"R"_s, u"Shared"_s, quint32(1));
    first->flush();
    // Opened before the next save of the first instance, so its memory holds the title "old" and
    // knows nothing of FromFirst.
    auto second = SettingsStore::openFile(file());

    first->setValue(u"R"_s, u"FromFirst"_s, u"a"_s);
    // The deletion and the new title go into one save and must take effect in this order; the
    // other way round the new entry would be deleted with the old list.
    first->deleteKey(u"R\\WORKSPACE"_s);
    first->setValue(u"R\\WORKSPACE\\0"_s, u"Title"_s, u"new"_s);
    first->flush();

    second->setValue(u"R"_s, u"FromSecond"_s, u"b"_s);
    second->setValue(u"R"_s, u"Shared"_s, quint32(2));
    // Writing out all that this instance remembers would bring back "old" and drop FromFirst. Only
    // its own changes may be laid over the file as it is now.
    second->flush();

    auto merged = SettingsStore::openFile(file());
    EXPECT_EQ(merged->value(u"R"_s, u"FromFirst"_s), SettingsValue(u"a"_s));
    EXPECT_EQ(merged->value(u"R"_s, u"FromSecond"_s), SettingsValue(u"b"_s));
    EXPECT_EQ(merged->value(u"R"_s, u"Shared"_s), SettingsValue(quint32(2))) << "the last save wins";
    EXPECT_EQ(merged->value(u"R\\WORKSPACE\\0"_s, u"Title"_s), SettingsValue(u"new"_s));
    // The saving instance takes over what it found in the file, so its own memory shows the
    // other's title as well.
    EXPECT_EQ(second->value(u"R\\WORKSPACE\\0"_s, u"Title"_s), SettingsValue(u"new"_s));
    EXPECT_EQ(filesBeside(), QStringList{u"settings.json"_s});
}

TEST_F(SettingsStoreTest, AListReplacedAfterAnotherInstanceSavedItIsReplacedWhole)
{
    auto first = SettingsStore::openFile(file());
    // Opened while there is no file yet, so it starts empty and stays so until its own first
    // flush.
    auto second = SettingsStore::openFile(file());
    for (const QString& n : {u"0"_s, u"1"_s, u"2"_s})
        first->setValue(u"R\\WORKSPACE\\"_s + n, u"Title"_s, u"first "_s + n);
    first->flush();

    // The second instance never saw that list: its save of a one-entry list replaces it.
    EXPECT_FALSE(second->deleteKey(u"R\\WORKSPACE"_s));
    // The deletion above found nothing in memory and returned false, yet it must be carried out on
    // the file at the flush. Without that, entries 1 and 2 of the first instance would survive
    // next to the new entry 0.
    second->setValue(u"R\\WORKSPACE\\0"_s, u"Title"_s, u"second 0"_s);
    second->flush();
    auto merged = SettingsStore::openFile(file());
    EXPECT_EQ(merged->keyNames(u"R\\WORKSPACE"_s), QStringList{u"0"_s});
    EXPECT_EQ(merged->value(u"R\\WORKSPACE\\0"_s, u"Title"_s), SettingsValue(u"second 0"_s));

    // An emptied list and a removed value reach the file as well.
    first->setValue(u"R"_s, u"Pass"_s, u"x"_s);
    first->flush();
    // The same rule for a single value: false tells that this instance doesn't hold it, but the
    // removal still applies to what the first one saved.
    EXPECT_FALSE(second->deleteValue(u"R"_s, u"Pass"_s));
    second->deleteKey(u"R\\WORKSPACE"_s);
    second->flush();
    merged = SettingsStore::openFile(file());
    EXPECT_FALSE(merged->keyExists(u"R\\WORKSPACE"_s));
    EXPECT_FALSE(merged->value(u"R"_s, u"Pass"_s).has_value());
}

// A store opened read-only also starts empty on a bad file but doesn't move it aside. Changes are
// refused at the call itself, not later at a flush.
TEST_F(SettingsStoreTest, ReadOnlyStoreRefusesWritesAndLeavesDamagedFileAlone)
{
    writeRaw(file(), "garbage");
    auto s = SettingsStore::openFile(file(), SettingsStore::Access::ReadOnly);
    EXPECT_TRUE(s->keyNames(QString()).isEmpty());
    EXPECT_EQ(readRaw(file()), QByteArray("garbage"));
    EXPECT_THROW(s->setValue(u"R"_s, u"A"_s, quint32(1)), SettingsError);
    EXPECT_THROW(s->createKey(u"R"_s), SettingsError);
}

TEST(SettingsStoreMachine, EmptyByDefaultAndConfigurable)
{
    TempHome home;
    const QString file = home.path() + u"/machine.json"_s;
    qputenv("QV_MACHINE_SETTINGS", file.toUtf8());
    EXPECT_EQ(SettingsStore::defaultMachineFile(), file);
    qunsetenv("QV_MACHINE_SETTINGS");
    // After a null store is set, localMachine() must still return a usable one, which is read-only
    // and has no keys.
    SettingsStore::setLocalMachine(nullptr);
    EXPECT_TRUE(SettingsStore::localMachine()->isReadOnly());
    EXPECT_TRUE(SettingsStore::localMachine()->keyNames(QString()).isEmpty());
    SettingsStore::setLocalMachine(nullptr);
}

TEST_F(SettingsStoreTest, WhatACrashLeavesNeitherBlocksSavesNorStays)
{
    // The kernel drops the lock when the child dies, but the file and its text stay. A store that
    // went by the file's existence or content would wait for a process that is gone.
    const auto killedWhileLocking = [this] {
        // A process that dies while holding the lock, with its name in the lock file.
        const QByteArray lockFile = QFile::encodeName(file() + u".lock"_s);
        // The path was encoded before the fork, so the child needs nothing but plain system calls.
        // It ends by SIGKILL, so no destructor or exit handler of the test program runs in it.
        const pid_t child = ::fork();
        if (child == 0) {
            const int fd = ::open(lockFile.constData(), O_RDWR | O_CREAT, 0600);
            ::flock(fd, LOCK_EX);
            const char info[] = "4194000\nquarvel\nhost\n";
            [[maybe_unused]] const auto written = ::write(fd, info, sizeof info - 1);
            ::raise(SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // Makes sure that the child died by a signal, and the wait above that it is dead before
        // the store opens the file.
        ASSERT_TRUE(WIFSIGNALED(status));
    };
    // The function in leave runs between a normal save and the next open, and sets up what the
    // crash left behind.
    struct Case {
        const char* why;
        std::function<void()> leave;
        QStringList keptAtStart;   // beside settings.json, once the store is open
    };
    // Adds settings.json, which is there in every case, and sorts the names the way filesBeside()
    // does.
    const auto besides = [](QStringList names) {
        names.append(u"settings.json"_s);
        names.sort();
        return names;
    };
    const Case cases[] = {
        {"empty lock file", [this] { writeRaw(file() + u".lock"_s, {}); }, {u"settings.json.lock"_s}},
        {"lock of a killed process", killedWhileLocking, {u"settings.json.lock"_s}},
        {"temporary copies from before this session",
         [this] {
             // Both are an hour old and named after the settings file, so opening the store must
             // remove them.
             for (const QString& name : {u".AbCdEf"_s, u".lock.rmlock"_s}) {
                 writeRaw(file() + name, "{}");
                 makeOld(file() + name);
             }
         },
         {}},
        {"files that are not its leftovers, or are newer than this session",
         [this] {
             // Each file fails one condition for removal: this one is a damaged copy kept for the
             // user, .XyZabc is new, .AbCdEfG has seven letters after the dot where a temporary
             // copy has six, and other.json.AbCdEf belongs to another file.
             writeRaw(file() + u".damaged-20250101-000000-000"_s, "x");
             makeOld(file() + u".damaged-20250101-000000-000"_s);
             writeRaw(file() + u".XyZabc"_s, "{}");
             writeRaw(file() + u".AbCdEfG"_s, "x");
             makeOld(file() + u".AbCdEfG"_s);
             writeRaw(home.configDir() + u"/store/other.json.AbCdEf"_s, "x");
             makeOld(home.configDir() + u"/store/other.json.AbCdEf"_s);
         },
         {u"other.json.AbCdEf"_s, u"settings.json.AbCdEfG"_s, u"settings.json.XyZabc"_s,
          u"settings.json.damaged-20250101-000000-000"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QDir(home.configDir() + u"/store"_s).removeRecursively();
        {
            auto s = SettingsStore::openFile(file());
            s->setValue(u"R"_s, u"A"_s, quint32(1));
            s->flush();
        }
        c.leave();
        auto s = SettingsStore::openFile(file());
        // Opening alone clears the old temporary copies, while a leftover lock file stays until a
        // save.
        EXPECT_EQ(filesBeside(), besides(c.keptAtStart));
        s->setValue(u"R"_s, u"A"_s, quint32(2));
        s->flush();
        EXPECT_EQ(SettingsStore::openFile(file())->value(u"R"_s, u"A"_s), SettingsValue(quint32(2)));
        QStringList kept = c.keptAtStart;
        // The save takes over the leftover lock file and removes it when done, so it is no longer
        // expected afterwards.
        kept.removeAll(u"settings.json.lock"_s);
        EXPECT_EQ(filesBeside(), besides(kept));
    }
}

TEST_F(SettingsStoreTest, TemporaryCopiesStayWhileAnotherInstanceSaves)
{
    writeRaw(file() + u".AbCdEf"_s, "{}");
    makeOld(file() + u".AbCdEf"_s);
    {
        // While the lock is held, a temporary copy may be the very file the other instance is
        // about to move into place, so opening must leave it alone, old or not.
        const OtherSave other(file());
        SettingsStore::openFile(file());
        EXPECT_TRUE(QFileInfo::exists(file() + u".AbCdEf"_s));
    }
    // With the lock released the same open removes the copy, which shows that the lock alone had
    // protected it.
    SettingsStore::openFile(file());
    EXPECT_FALSE(QFileInfo::exists(file() + u".AbCdEf"_s));
}

TEST_F(SettingsStoreTest, SaveWaitsForAnotherInstancesSaveAndKeepsItsChanges)
{
    auto s = SettingsStore::openFile(file());
    s->setValue(u"R"_s, u"Mine"_s, quint32(1));
    s->flush();

    s->setValue(u"R"_s, u"Mine"_s, quint32(3));
    // Taken before the thread starts, so the flush below is sure to find the lock held. From then
    // on only the thread touches this pointer.
    auto held = std::make_unique<OtherSave>(file());
    std::thread other([&] {
        // Another instance saves its own change while this one is waiting for the lock.
        QThread::msleep(300);
        writeRaw(file(), R"({"format":"Quarvel settings","version":1,"root":{"keys":{"R":{"values":)"
                         R"({"Mine":{"dword":1},"Theirs":{"dword":2}}}}}})");
        // Released only after the file is complete, so the waiting save can't read half of it.
        held.reset();
    });
    // Must read the file after it gets the lock. A copy read before the wait would lack Theirs,
    // and saving that would erase it. Mine is 1 in the file and 3 here, and the pending 3 wins.
    s->flush();
    other.join();
    auto merged = SettingsStore::openFile(file());
    EXPECT_EQ(merged->value(u"R"_s, u"Theirs"_s), SettingsValue(quint32(2)));
    EXPECT_EQ(merged->value(u"R"_s, u"Mine"_s), SettingsValue(quint32(3)));
}

TEST_F(SettingsStoreTest, TooDeepKeyIsRefusedSoEverySavedFileLoads)
{
    QStringList parts;
    // Builds a path of exactly kMaxKeyDepth levels, the deepest that is still accepted.
    for (int i = 0; i < SettingsStore::kMaxKeyDepth; ++i)
        parts.append(u"K%1"_s.arg(i));
    const QString deepest = parts.join(u'\\');
    {
        auto s = SettingsStore::openFile(file());
        s->setValue(deepest, u"V"_s, quint32(7));
        // Both spellings are one level too deep. The second has doubled separators and one at each
        // end, and must be refused in the same way.
        for (const QString& tooDeep : {deepest + u"\\X"_s, u"/"_s + parts.join(u"//"_s) + u"/X/"_s}) {
            try {
                s->setValue(tooDeep, u"V"_s, quint32(1));
                ADD_FAILURE() << "a key deeper than the limit was accepted";
            } catch (const SettingsError& e) {
                EXPECT_EQ(e.kind(), SettingsError::Kind::BadPath);
            }
            EXPECT_THROW(s->createKey(tooDeep), SettingsError);
            // No stored key can be this deep, so there is nothing to delete.
            EXPECT_FALSE(s->deleteKey(tooDeep)) << "deleting what cannot exist is no error";
        }
        s->flush();
    }
    auto s = SettingsStore::openFile(file());
    EXPECT_TRUE(s->damagedFile().isEmpty());
    EXPECT_EQ(s->value(deepest, u"V"_s), SettingsValue(quint32(7)));
}

TEST_F(SettingsStoreTest, EveryNameAndStringSurvivesASave)
{
    const QString loneHigh(QChar(0xD800)), loneLow(QChar(0xDC00));
    // Covers what a JSON writer or a UTF-8 conversion could change: control characters, a zero,
    // halves of surrogate pairs, and a low half before a high one, which form no pair. The last
    // text holds a real backslash before u0041 and must not turn into "A".
    const QString texts[] = {
        u""_s, u"quote \" backslash \\ slash /"_s, u"tab\tline\nreturn\r"_s,
        QString(QChar(0)) + u"\x01\x1f\x7f"_s, u"日本語 ＡＢＣ ｶﾅ"_s, u"😀 outside the BMP"_s,
        loneHigh + u"a"_s, u"a"_s + loneLow, loneLow + loneHigh, u"\\u0041 is not A"_s,
    };
    {
        auto s = SettingsStore::openFile(file());
        int i = 0;
        for (const QString& t : texts) {
            // Each text serves as part of the key path, as value name and as value. The index
            // keeps the keys apart; slashes and backslashes in a text split the path into further
            // levels, the same way on saving and on lookup.
            s->setValue(u"R\\K%1 "_s.arg(i) + t, t.isEmpty() ? u"empty"_s : t, t);
            ++i;
        }
        s->flush();
    }
    auto s = SettingsStore::openFile(file());
    ASSERT_TRUE(s->damagedFile().isEmpty());
    int i = 0;
    for (const QString& t : texts) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s->value(u"R\\K%1 "_s.arg(i) + t, t.isEmpty() ? u"empty"_s : t), SettingsValue(t));
        ++i;
    }
}

TEST_F(SettingsStoreTest, KeyWithManyValuesSavesAndLoads)
{
    // Speed lives in bench/settings; this shows the size works at all.
    constexpr int kValues = 100000;
    {
        auto s = SettingsStore::openFile(file());
        for (int i = 0; i < kValues; ++i)
            s->setValue(u"R\\Big"_s, u"V%1"_s.arg(i), quint32(i));
        s->flush();
    }
    auto s = SettingsStore::openFile(file());
    ASSERT_TRUE(s->damagedFile().isEmpty());
    // Counts mismatches so that a broken load gives one failure and not up to 100000. A missing
    // value counts too, as an empty optional equals no value.
    int wrong = 0;
    for (int i = 0; i < kValues; ++i)
        wrong += s->value(u"R\\Big"_s, u"V%1"_s.arg(i)) != SettingsValue(quint32(i));
    EXPECT_EQ(wrong, 0);
}

} // namespace settingsstore_test
