/*
 * Tests the text-file registry store and the script functions built on it. Each test builds a
 * PrivateHome, so the store file, its lock and the seeded folders all land in a temporary
 * directory. The store holds sections like "[HKEY_CURRENT_USER\Key]" with quoted name=value lines.
 * Lookups ignore case and stray backslashes, and lines the store does not read itself survive a
 * rewrite. A writer that dies mid-write must leave the last committed file in place.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QLockFile>
#include <QSaveFile>

#include "engine/vks.h"
#include "services/registry.h"
#include "platform/registry_store.h"
#include "test_support_home.h"

namespace vks {
namespace {

constexpr auto kUser = RegistryRoot::CurrentUser;

TEST(RegistryStore, LivesInTheUsersConfigFolder) {
    test::PrivateHome home;
    // The default file sits under XDG_CONFIG_HOME, which PrivateHome points at home/config.
    EXPECT_EQ(RegistryStore::defaultFilePath(), home.path("home/config/vakusu/registry.reg"));
}

TEST(RegistryStore, ValuesRoundTripWhateverTheirCaseOrLength) {
    test::PrivateHome home;
    RegistryStore store(home.path("r.reg"));
    QString long1000;
    // Nine characters cycle here, among them backslash, quote, equals, CR, LF and brackets, each
    // of which means something in the file's text, so the round trip must keep them intact.
    for (int i = 0; i < 1000; ++i) long1000 += QChar(u"aあ\\\"=\r\n[]"[i % 9]);
    ASSERT_EQ(long1000.size(), 1000);

    ASSERT_TRUE(store.writeText(kUser, "Software\\Test", "Value", "1"));
    // A trailing backslash on the key path names the same key. Below, an empty name stands for the
    // key's default value.
    ASSERT_TRUE(store.writeText(kUser, "Software\\Test\\", "Long", long1000));
    ASSERT_TRUE(store.writeText(kUser, "Software\\Test", "", "default"));
    ASSERT_TRUE(store.writeText(RegistryRoot::LocalMachine, "Software\\Test", "Value", "machine"));

    // A second store on the same file sees everything; keys and names ignore case.
    RegistryStore again(home.path("r.reg"));
    EXPECT_EQ(again.readText(kUser, "SOFTWARE\\test", "VALUE"), "1");
    EXPECT_EQ(again.readText(kUser, "\\software\\\\TEST", "long"), long1000);
    EXPECT_EQ(again.readText(kUser, "Software\\Test", ""), "default");
    EXPECT_EQ(again.readText(RegistryRoot::LocalMachine, "Software\\Test", "Value"), "machine");

    // Rewriting a value keeps one value, under its first spelling.
    ASSERT_TRUE(store.writeText(kUser, "software\\test", "VALUE", "2"));
    // "again" sees a value written after it was built, so its reads do not come from a snapshot
    // taken at construction.
    EXPECT_EQ(again.readText(kUser, "Software\\Test", "Value"), "2");
    // Names keep the order and spelling in which they were first written, and the default value is
    // listed as an empty name.
    EXPECT_EQ(again.valueNames(kUser, "Software\\Test"), (QStringList{"Value", "Long", ""}));
    EXPECT_EQ(again.subKeys(kUser, "software"), QStringList{"Test"});
}

TEST(RegistryStore, MissingAndForeignValues) {
    test::PrivateHome home;
    const QString path = home.path("r.reg");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[HKEY_CURRENT_USER\\Software\\Hand]\n\"Text\"=\"ok\"\n\"Count\"=dword:00000001\nnonsense\n");
    }
    RegistryStore store(path);
    QString text;
    // There are four outcomes: text found, a value that is not text, no such name, and no such
    // key.
    EXPECT_EQ(store.read(kUser, "Software\\Hand", "Text", &text), RegistryStore::ReadResult::Ok);
    EXPECT_EQ(store.read(kUser, "Software\\Hand", "Count", &text), RegistryStore::ReadResult::NotText);
    EXPECT_EQ(store.read(kUser, "Software\\Hand", "None", &text), RegistryStore::ReadResult::NoValue);
    EXPECT_EQ(store.read(kUser, "Software\\Other", "Text", &text), RegistryStore::ReadResult::NoKey);
    // A key counts as existing even when only a deeper section names it.
    EXPECT_TRUE(store.keyExists(kUser, "Software"));

    // Writing keeps the values this store does not read itself.
    ASSERT_TRUE(store.writeText(kUser, "Software\\Hand", "Text", "new"));
    EXPECT_EQ(store.read(kUser, "Software\\Hand", "Count", &text), RegistryStore::ReadResult::NotText);

    // Roots that hold no values.
    EXPECT_FALSE(store.writeText(RegistryRoot::PerformanceData, "x", "y", "z"));
    EXPECT_FALSE(store.writeText(RegistryRoot::None, "x", "y", "z"));
    EXPECT_EQ(store.read(RegistryRoot::DynData, "x", "y", &text), RegistryStore::ReadResult::NoKey);
}

TEST(RegistryStore, DeletingKeysAndValues) {
    test::PrivateHome home;
    RegistryStore store(home.path("r.reg"));
    ASSERT_TRUE(store.writeText(kUser, "A\\B", "v", "1"));
    ASSERT_TRUE(store.writeText(kUser, "A\\B\\C", "v", "2"));
    ASSERT_TRUE(store.writeText(kUser, "A\\BB", "v", "3"));
    EXPECT_TRUE(store.deleteValue(kUser, "a\\b", "V"));
    EXPECT_FALSE(store.deleteValue(kUser, "a\\b", "V"));
    // Deleting a key takes its subkeys with it. Value and key names ignore case, and a second
    // delete of either reports false.
    EXPECT_TRUE(store.deleteKey(kUser, "a\\b"));
    EXPECT_FALSE(store.keyExists(kUser, "A\\B\\C"));
    EXPECT_EQ(store.readText(kUser, "A\\BB", "v"), "3") << "a sibling with a longer name stays";
    EXPECT_FALSE(store.deleteKey(kUser, "A\\B"));
    EXPECT_FALSE(store.deleteKey(kUser, "")) << "a root is never deleted";
}

// A writer that died half way, holding the lock and with its new file
// unfinished, leaves the old store whole, and the next write goes through.
TEST(RegistryStore, InterruptedWriteLeavesTheOldFileValid) {
    test::PrivateHome home;
    const QString path = home.path("r.reg");
    RegistryStore store(path);
    ASSERT_TRUE(store.writeText(kUser, "Software\\Test", "Kept", "old"));

    // The child takes the lock and starts a QSaveFile, whose data goes to a temporary file until
    // commit. _exit skips every destructor, so neither the commit nor the unlock happens.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile lock(path + ".lock");
        lock.tryLock(0);
        QSaveFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write("[HKEY_CURRENT_USER\\Software\\Te");
        f.flush();
        _exit(0);  // dies before committing and before unlocking
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(QFile::exists(path + ".lock"));

    EXPECT_EQ(store.readText(kUser, "Software\\Test", "Kept"), "old");
    // The write must get past the lock left by the dead process. The half-written data never
    // replaced the file.
    ASSERT_TRUE(store.writeText(kUser, "Software\\Test", "New", "new"));
    EXPECT_EQ(store.readText(kUser, "Software\\Test", "Kept"), "old");
    EXPECT_EQ(store.readText(kUser, "Software\\Test", "New"), "new");
}

TEST(RegistryStore, ProgramFilesFolderIsSeeded) {
    test::PrivateHome home;
    RegistryStore store(home.path("r.reg"));
    // Nothing was written, yet the machine-wide program folder value already points into the
    // private data home.
    EXPECT_EQ(store.readText(RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                             "ProgramFilesDir"),
              home.path("home/data/vakusu/drive_c/Program Files"));
}

TEST(Registry, ScriptAccessGoesThroughTheGate) {
    test::PrivateHome home;
    VKS e;
    // Root names map to roots. An unknown name gives None and sets the engine's error number.
    EXPECT_EQ(registryRoot(e, "HKEY_CURRENT_USER"), kUser);
    EXPECT_EQ(registryRoot(e, "HKEY_LOCAL_MACHINE"), RegistryRoot::LocalMachine);
    EXPECT_EQ(registryRoot(e, "HKEY_NOWHERE"), RegistryRoot::None);
    EXPECT_EQ(e.errors().number, 32);

    e.settings().riskyAllowed = 1;
    // The value holds a NUL, and reading gives only the text before it.
    ASSERT_TRUE(regWrite(e, kUser, "Software\\Test", "Value", QStringView(u"ab\0cd", 5).toString()));
    EXPECT_EQ(regRead(e, kUser, "Software\\Test", "Value", false, "dflt"), "ab") << "text up to its NUL";
    EXPECT_EQ(regRead(e, kUser, "Software\\Test", "Missing", false, "dflt"), "dflt");
    EXPECT_EQ(regRead(e, kUser, "Software\\Nothing", "Value", false, "dflt"), "dflt");

    e.settings().riskyAllowed = 0;  // refused
    // Clears the error record so that the number checked below comes from this refused write.
    e.errors() = LastErrorRecord{};
    EXPECT_FALSE(regWrite(e, kUser, "Software\\Test", "Value", "changed"));
    EXPECT_EQ(e.errors().number, 99);
    // With riskyAllowed 0, a read with the flag false returns empty text rather than the default.
    // With the flag true, the stored value comes back.
    EXPECT_EQ(regRead(e, kUser, "Software\\Test", "Value", false, "dflt"), "");
    EXPECT_EQ(regRead(e, kUser, "Software\\Test", "Value", true, "dflt"), "ab") << "no confirmation asked";
    e.settings().trustedRun = true;
    // trustedRun lets the write through although riskyAllowed is 0.
    EXPECT_TRUE(regWrite(e, kUser, "Software\\Test", "Value", "changed"));
    // A default-built store reads the default file, so regWrite wrote there.
    EXPECT_EQ(RegistryStore().readText(kUser, "Software\\Test", "Value"), "changed");
}

}  // namespace
}  // namespace vks
