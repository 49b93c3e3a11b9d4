// Name patterns, command-line splitting and file operations at the platform
// layer: the rules scripts cannot observe one by one.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

#include "platform/file_listing.h"
#include "platform/file_ops.h"
#include "platform/launcher.h"

namespace vks {
namespace {

TEST(NamePatterns, WindowsMeaning) {
    struct Case {
        const char* pattern;
        const char* name;
        bool listing;
        bool match;
    };
    // Each case gives a pattern, a name, whether the listing rules apply, and the expected match.
    const Case cases[] = {
        {"*.*", "README", false, true},       // every name, also without a dot
        {"*.*", ".hidden", false, true},
        {"a*.*", "abc", false, true},
        {"*.", "noext", false, true},         // names without an extension
        {"*.", "a.txt", false, false},
        {"*.TXT", "b.txt", false, true},      // letters without regard to case
        {"?.txt", "ab.txt", false, false},
        {"a*b*c", "aXbYbZc", false, true},    // backtracking over several stars
        {"a*b*c", "aXbYc d", false, false},
        {"#.txt", "1.txt", false, false},     // "#" is a digit only in listings
        {"#.txt", "1.txt", true, true},
        {"#.txt", "#.txt", false, true},
        {"[a-c]*", "B1", true, true},
        {"[!a-c]*", "b1", true, false},
        {"[a-c", "a", true, false},           // an unclosed set matches nothing
    };
    // A failure prints the pattern and the name, because each case is checked in a loop.
    for (const Case& c : cases) {
        EXPECT_EQ(nameMatches(QString::fromUtf8(c.pattern), QString::fromUtf8(c.name), c.listing), c.match)
            << c.pattern << " / " << c.name;
    }
}

TEST(CommandLines, SplitWithoutAShell) {
    // A run of spaces separates arguments once and yields no empty argument.
    EXPECT_EQ(splitCommandLine(QStringLiteral("prog a  b")), (QStringList{"prog", "a", "b"}));
    EXPECT_EQ(splitCommandLine(QStringLiteral("\"C:\\Program Files\\x.exe\" \"a b\" c")),
              (QStringList{"C:\\Program Files\\x.exe", "a b", "c"}));
    // Inside quotes, a doubled quote gives one quote, and a quoted empty pair gives an empty
    // argument.
    EXPECT_EQ(splitCommandLine(QStringLiteral("echo \"say \"\"hi\"\"\" \"\"")), (QStringList{"echo", "say \"hi\"", ""}));
    // Shell characters stay plain text, while the full-width space U+3000 separates arguments just
    // as an ASCII space does.
    EXPECT_EQ(splitCommandLine(QStringLiteral("a;b|c $(x)　全角")), (QStringList{"a;b|c", "$(x)", "全角"}));
}

TEST(CommandLines, ProgramsAreFoundOrRefused) {
    LaunchPlan plan;
    // A bare name is resolved to a path ending in /sh, and the arguments do not include the
    // program itself.
    ASSERT_EQ(planLaunch(QStringLiteral("sh -c x"), &plan), LaunchFailure::None);
    EXPECT_TRUE(plan.program.endsWith(QStringLiteral("/sh")));
    EXPECT_EQ(plan.arguments, (QStringList{"-c", "x"}));
    EXPECT_EQ(planLaunch(QStringLiteral("/no/such/prog"), &plan), LaunchFailure::NotFound);
    // A file that exists but cannot be run is NotProgram, while an empty command line counts as
    // NotFound.
    EXPECT_EQ(planLaunch(QStringLiteral("/etc/passwd"), &plan), LaunchFailure::NotProgram);
    EXPECT_EQ(planLaunch(QStringLiteral(""), &plan), LaunchFailure::NotFound);
}

// Each test gets a fresh temporary folder. put creates missing parent folders, and contents
// answers the marker <missing> when a file cannot be opened, so a missing file never equals the
// expected bytes.
class FileOps : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.path() + u'/' + name; }
    void put(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray contents(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

TEST_F(FileOps, RenameNeverReplaces) {
    put("a", "A");
    put("b", "B");
    int err = 0;
    // The refused rename reports EEXIST and leaves b's content as it was.
    EXPECT_FALSE(renameNoReplace(path("a"), path("b"), &err));
    EXPECT_EQ(err, EEXIST);
    EXPECT_EQ(contents("b"), QByteArray("B"));
    EXPECT_TRUE(renameNoReplace(path("a"), path("c"), &err));
    EXPECT_EQ(contents("c"), QByteArray("A"));
}

TEST_F(FileOps, MoveReplacesOnlyWhenAsked) {
    put("a", "A");
    put("b", "B");
    int err = 0;
    // Without the replace flag the move fails and b keeps B; with it, a's content replaces b's and
    // a is gone.
    EXPECT_FALSE(movePath(path("a"), path("b"), false, &err));
    EXPECT_EQ(contents("b"), QByteArray("B"));
    EXPECT_TRUE(movePath(path("a"), path("b"), true, &err));
    EXPECT_EQ(contents("b"), QByteArray("A"));
    EXPECT_FALSE(QFile::exists(path("a")));
}

TEST_F(FileOps, CopyKeepsTimesAndRefusesReadOnlyTargets) {
    put("src/x.txt", "x");
    put("src/sub/y.txt", "y");
    // Three days back; the comparison below uses whole seconds, so parts of a second do not
    // matter.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    {
        QFile f(path("src/x.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    int err = 0;
    ASSERT_TRUE(copyPath(path("src"), path("dst"), &err));
    EXPECT_EQ(contents("dst/sub/y.txt"), QByteArray("y"));
    EXPECT_EQ(QFileInfo(path("dst/x.txt")).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    // a folder is never copied into itself
    EXPECT_FALSE(copyPath(path("src"), path("src/sub/again"), &err));
    EXPECT_EQ(err, EINVAL);
    // read-only holds even for the administrator
    put("ro", "keep");
    // While the target is read-only the copy fails with EACCES and leaves it intact; once the flag
    // is cleared, the same copy replaces the content.
    ASSERT_TRUE(setReadOnly(path("ro"), true, &err));
    EXPECT_FALSE(copyPath(path("src/x.txt"), path("ro"), &err));
    EXPECT_EQ(err, EACCES);
    EXPECT_EQ(contents("ro"), QByteArray("keep"));
    ASSERT_TRUE(setReadOnly(path("ro"), false, &err));
    EXPECT_TRUE(copyPath(path("src/x.txt"), path("ro"), &err));
    EXPECT_EQ(contents("ro"), QByteArray("x"));
}

TEST_F(FileOps, WalksDoNotFollowLinks) {
    put("top/a.txt", "a");
    put("top/sub/b.txt", "b");
    // top/sub/loop points back at top and makes a cycle; the walk lists loop as an entry but does
    // not descend into it, so exactly four names come back, with sub's entries prefixed by sub/.
    ASSERT_TRUE(QFile::link(path("top"), path("top/sub/loop")));
    QStringList seen;
    walkFolders(path("top"), [&](const QString& relative, const QList<FolderEntry>& entries) {
        for (const FolderEntry& en : entries) seen.append(relative + en.name);
    });
    EXPECT_EQ(seen, (QStringList{"a.txt", "sub", "sub/b.txt", "sub/loop"}));
    int err = 0;
    ASSERT_TRUE(removePermanently(path("top/sub"), &err));  // removes the link, not its target
    EXPECT_EQ(contents("top/a.txt"), QByteArray("a"));
}

}  // namespace
}  // namespace vks
