// 設定 into a settings file, byte for byte: the file keeps its encoding (CP932
// unless it was UTF-8, with or without a byte order mark), its line ends, its
// comments and the order of its other entries; a new file is CP932 with CR LF.
#include <gtest/gtest.h>

#include <QFile>

#include "engine/vks.h"
#include "test_support_home.h"

namespace vks {
namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(SettingCommand, SettingsFileKeepsItsFormAndOtherLines) {
    test::PrivateHome home;
    const QByteArray cp932Comment = "; \x83\x52\x83\x81\x83\x93\x83\x67";  // "; コメント"
    struct Case {
        const char* name;
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"cp932.ini", cp932Comment + "\r\n[S]\r\na=1\r\n; keep\r\nb=2\r\n\r\n[T]\r\nc=3\r\n",
         cp932Comment + "\r\n[S]\r\na=1\r\n; keep\r\nb=\x92\x6c\r\nk=\x92\x6c\r\n\r\n[T]\r\nc=3\r\n[U]\r\nk=\x92\x6c\r\n"},
        {"utf8-bom.ini", "\xEF\xBB\xBF[S]\nb=\xE6\x97\xA7\n", "\xEF\xBB\xBF[S]\nb=\xE5\x80\xA4\nk=\xE5\x80\xA4\n[U]\nk=\xE5\x80\xA4\n"},
        {"new.ini", QByteArray(), "[s]\r\nB=\x92\x6c\r\nk=\x92\x6c\r\n[U]\r\nk=\x92\x6c\r\n"},
    };
    for (const Case& c : cases) {
        const QString path = home.path(QString::fromLatin1(c.name));
        if (!c.before.isNull()) writeAll(path, c.before);
        VKS e;
        e.settings().trustedRun = true;
        e.settings().settingsFilePath = path;
        for (const char* statement : {"「値」を設定ファイルの「s」の「B」に設定", "「値」を設定ファイルの「S」の「k」に設定",
                                      "「値」を設定ファイルの「U」の「k」に設定"}) {
            e.runComnd(QString::fromUtf8(statement));
        }
        EXPECT_EQ(readAll(path), c.after) << c.name;
    }
}

}  // namespace
}  // namespace vks
