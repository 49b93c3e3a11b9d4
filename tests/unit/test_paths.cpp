/*
 * Tests how Windows-style script paths map to native folders and how files are read and tested on
 * POSIX. Tests that touch the disk build a test::PrivateHome, so drive C, the temporary folder and
 * the user folders lie under its path. toNativePath, driveRoots and the folder functions are
 * checked against those paths, readTextFile against its decoding and error numbers, and
 * hasFileAttribute against POSIX modes and names.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "engine/vks.h"
#include "services/file_attributes.h"
#include "platform/file_access.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "test_support_home.h"

namespace vks {
namespace {

// Parent folders are made first; the ASSERT returns only from this helper, so a failed open is
// recorded but the calling test goes on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(Paths, NativeFormOfScriptPaths) {
    test::PrivateHome home;
    const QString c = home.path("home/data/vakusu/drive_c/");
    struct Case {
        QString in, out;
    } cases[] = {
        {"a\\b/c.txt", "a/b/c.txt"},
        {"/usr/share\\x", "/usr/share/x"},
        {"C:\\dir\\f.txt", c + "dir/f.txt"},
        {"c:/dir/f.txt", c + "dir/f.txt"},
        {"C:", c},
        {"C:\\", c},
        {"Q:\\なし", ""},
        {"\\\\server\\share\\f.txt", ""},
        {"", ""},
    };
    // Backslashes become slashes, drive C in either case maps under the home's drive_c folder, and
    // an unmapped drive, a UNC path or an empty path gives empty.
    for (const Case& k : cases) EXPECT_EQ(toNativePath(k.in), k.out) << k.in.toStdString();
    EXPECT_TRUE(QFileInfo(c).isDir()) << "drive C is made on demand";
}

TEST(Paths, ConfiguredDrivesMapAndAreListed) {
    test::PrivateHome home;
    const QString d = home.path("d");
    // Lower and upper letters name the same drive: 'd' maps D: here, and 'D' with an empty folder
    // unmaps it below.
    setDriveFolder(u'd', d);
    EXPECT_EQ(toNativePath("D:\\x\\y"), d + "/x/y");
    const QStringList roots = driveRoots();
    // Roots are listed as '/', then drive C, then the configured drive; driveRoot(2) is D's, and
    // index 3 is past the end.
    ASSERT_EQ(roots.size(), 3);
    EXPECT_EQ(roots[0], "/");
    EXPECT_EQ(roots[1], home.path("home/data/vakusu/drive_c/"));
    EXPECT_EQ(roots[2], d + "/");
    EXPECT_EQ(driveRoot(2), d + "/");
    EXPECT_EQ(driveRoot(3), "");
    setDriveFolder(u'D', QString());
    EXPECT_EQ(toNativePath("D:\\x"), "");
}

TEST(Paths, SplittingAtEitherSeparator) {
    struct Case {
        QString path, folder, name, withSeparator;
    } cases[] = {
        {"C:\\a\\b.txt", "C:\\a\\", "b.txt", "C:\\a\\b.txt/"},
        {"/x/y/z", "/x/y/", "z", "/x/y/z/"},
        {"a\\b/c", "a\\b/", "c", "a\\b/c/"},
        {"a/b\\c", "a/b\\", "c", "a/b\\c/"},
        {"dir\\", "dir\\", "", "dir\\"},
        {"dir/", "dir/", "", "dir/"},
        {"name", "", "name", "name/"},
        {"", "", "", ""},
    };
    // folderOf and fileNameOf split after whichever of '\' or '/' comes last; addBackslash adds
    // '/' unless the path already ends in either separator, and leaves an empty path empty.
    for (const Case& k : cases) {
        EXPECT_EQ(folderOf(k.path), k.folder) << k.path.toStdString();
        EXPECT_EQ(fileNameOf(k.path), k.name) << k.path.toStdString();
        EXPECT_EQ(addBackslash(k.path), k.withSeparator) << k.path.toStdString();
    }
}

TEST(Paths, SystemFoldersLieUnderDriveC) {
    test::PrivateHome home;
    const QString c = home.path("home/data/vakusu/drive_c/");
    EXPECT_EQ(windowsFolder(), c + "windows/");
    EXPECT_EQ(systemFolder(), c + "windows/system32/");
    // Asking for the system folder also creates it.
    EXPECT_TRUE(QFileInfo(systemFolder()).isDir());
}

TEST(Paths, TempFolderIsTmpdirOrPrivate) {
    test::PrivateHome home;
    EXPECT_EQ(tempFolder(), home.path("tmp/"));

    const QString base = home.path("shared");
    QDir().mkpath(base);
    const QString mine = base + "/vakusu-" + QString::number(getuid());
    // The folder is base plus 'vakusu-' and the user id, with mode 0700 and owned by the user;
    // lstat checks the entry itself, not what a link points to.
    EXPECT_EQ(privateTempFolder(base), mine + "/");
    struct stat st;
    ASSERT_EQ(lstat(QFile::encodeName(mine).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());

    // Someone left a link of that name: it is never followed.
    const QString other = home.path("shared2");
    QDir().mkpath(other + "/elsewhere");
    ASSERT_TRUE(QFile::link(other + "/elsewhere", other + "/vakusu-" + QString::number(getuid())));
    const QString chosen = privateTempFolder(other);
    // With a link already on that name, a new folder with a '-' suffix is chosen instead.
    EXPECT_TRUE(chosen.startsWith(other + "/vakusu-" + QString::number(getuid()) + "-")) << chosen.toStdString();
    ASSERT_EQ(lstat(QFile::encodeName(chosen).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(privateTempFolder(other), chosen) << "one folder per process";
}

TEST(Paths, SpecialFoldersFollowTheUserFolders) {
    test::PrivateHome home;
    EXPECT_EQ(specialFolder(0), home.path("home/Desktop/"));
    EXPECT_EQ(specialFolder(2), home.path("home/data/applications/"));
    // Indexes 2 and 11 give the same folder.
    EXPECT_EQ(specialFolder(11), home.path("home/data/applications/"));
    EXPECT_EQ(specialFolder(7), home.path("home/config/autostart/"));
    EXPECT_EQ(specialFolder(6), "");
    EXPECT_EQ(specialFolder(9), "");
}

TEST(Paths, ReadTextFileDecodesAndMendsLineBreaks) {
    test::PrivateHome home;
    writeBytes(home.path("sjis.txt"), encodeCp932(QStringLiteral("一行目\n二行目\r\n三\\")));
    writeBytes(home.path("utf8.txt"), QStringLiteral("あ\nい").toUtf8());
    SystemError error;
    // CP932 bytes are decoded, and a lone LF becomes CRLF while an existing CRLF stays single.
    EXPECT_EQ(readTextFile(home.path("sjis.txt"), &error), QStringLiteral("一行目\r\n二行目\r\n三\\"));
    EXPECT_FALSE(error.failed());
    // A backslash in the path works as a separator.
    EXPECT_EQ(readTextFile(home.path("utf8.txt").replace(u'/', u'\\'), &error), QStringLiteral("あ\r\nい"));

    struct Case {
        QString path;
        int number;
    } failures[] = {
        {home.path("missing.txt"), 53},
        {home.path("no/such/folder/f.txt"), 76},
        {home.path(), 75},
        {"Q:\\f.txt", 53},
    };
    for (const Case& k : failures) {
        // Reset each time so that a number left by the previous case cannot pass.
        error = SystemError{};
        EXPECT_EQ(readTextFile(k.path, &error), "");
        EXPECT_EQ(error.number, k.number) << k.path.toStdString();
        EXPECT_FALSE(error.text.isEmpty());
    }
}

TEST(Paths, FileAttributesHaveTheirPosixMeanings) {
    test::PrivateHome home;
    writeBytes(home.path("plain.txt"), "x");
    writeBytes(home.path(".hidden"), "x");
    writeBytes(home.path("locked.txt"), "x");
    ASSERT_EQ(chmod(QFile::encodeName(home.path("locked.txt")).constData(), 0444), 0);
    QDir().mkpath(home.path("folder"));

    VKS e;
    struct Case {
        QString file, word;
        bool yes;
    } cases[] = {
        {"plain.txt", "アーカイブ", true},
        {"plain.txt", "読み取り専用ファイル", false},
        {"plain.txt", "通常ファイル", true},
        {"plain.txt", "0", true},
        {".hidden", "隠しファイル", true},
        {"plain.txt", "隠しファイル", false},
        {"locked.txt", "読み取り専用ファイル", true},
        {"folder", "フォルダ", true},
        {"folder\\", "フォルダ", true},
        {"plain.txt", "フォルダ", false},
        {"folder", "システムファイル", false},
    };
    for (const Case& k : cases) {
        // Cleared before each case so the check after the call shows that it set no error.
        e.errors().number = 0;
        EXPECT_EQ(hasFileAttribute(e, home.path(k.file), k.word), k.yes)
            << k.file.toStdString() << " " << k.word.toStdString();
        EXPECT_EQ(e.errors().number, 0);
    }

    // A missing file gives false, error 201 and a message naming the file.
    EXPECT_FALSE(hasFileAttribute(e, home.path("gone.txt"), "アーカイブ"));
    EXPECT_EQ(e.errors().number, 201);
    EXPECT_TRUE(e.errors().message.contains("gone.txt"));
    e.errors() = LastErrorRecord{};
    // An unknown attribute word also gives false, with a message asking for an attribute.
    EXPECT_FALSE(hasFileAttribute(e, home.path("plain.txt"), "大きいファイル"));
    EXPECT_EQ(e.errors().message, QStringLiteral("取得したい属性を指定して下さい"));
}

}  // namespace
}  // namespace vks
