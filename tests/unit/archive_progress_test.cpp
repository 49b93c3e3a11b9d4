// How far packing and unpacking have come, as the progress dialog reads it:
// packing counts the bytes of the files, unpacking the bytes of the archive.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/archive_files.h"

namespace vks {
namespace {

// Writes in 4096-byte chunks and trims the last one: 1000 bytes is a single write of 1000, and 3
// << 20 (3,145,728) is 768 full chunks.
void writeFile(const QString& path, qint64 size) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray block(4096, 'x');
    for (qint64 left = size; left > 0; left -= block.size()) f.write(block.constData(), qMin<qint64>(left, block.size()));
}

// Every sample of a run: never going back, never past the total.
void expectSteady(const QList<WorkProgress>& samples, qint64 total) {
    // An empty list fails, so the work must call its callback at least once.
    ASSERT_FALSE(samples.isEmpty());
    for (qsizetype i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(samples[i].total, total);
        EXPECT_LE(samples[i].done, total);
        if (i > 0) EXPECT_GE(samples[i].done, samples[i - 1].done);
    }
}

TEST(ArchiveProgress, PackingCountsFileBytesAndUnpackingArchiveBytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + u'/';
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("src/sub")));
    writeFile(root + QStringLiteral("src/big.bin"), 3 << 20);
    writeFile(root + QStringLiteral("src/sub/small.txt"), 1000);
    QList<PackItem> items;
    QString missing;
    // The items are gathered once and reused for both the tar and the zip run.
    ASSERT_TRUE(gatherPackItems({root + QStringLiteral("src")}, root, QString(), &items, &missing));

    for (const QString& name : {QStringLiteral("a.tar"), QStringLiteral("a.zip")}) {
        SCOPED_TRACE(name.toStdString());
        WorkProgress progress;
        QList<WorkProgress> samples;
        QString error;
        // Each time packArchive calls back, the callback copies the progress value it has reached
        // and returns true to let the work go on.
        ASSERT_TRUE(packArchive(archiveKindOf(name), root + name, items, [&] { samples.append(progress); return true; },
                                &error, &progress)) << error.toStdString();
        // Packing totals the file bytes, the same for both kinds: 3,145,728 + 1000 = 3,146,728.
        expectSteady(samples, (3 << 20) + 1000);
        EXPECT_EQ(progress.done, progress.total);

        // Reset so that the unpacking samples start from fresh counts and not from the packing
        // totals.
        progress = WorkProgress();
        samples.clear();
        const UnpackResult r = unpackArchive(root + name, root + QStringLiteral("out-") + name, UnpackLimits(),
                                             [&] { samples.append(progress); return true; }, &progress);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const qint64 archiveSize = QFile(root + name).size();
        expectSteady(samples, archiveSize);
        // The last sample must have passed half of the archive, so progress was reported well into
        // the run and not only at its start.
        EXPECT_GT(samples.last().done, archiveSize / 2);
    }
}

}  // namespace
}  // namespace vks
