// Packing files into archives and unpacking them, in this process, through
// the archive library (platform/archive_api.h).
//
// Unpacking never writes outside the target folder: absolute names, ".."
// parts, links that lead out of it, device files and paths through links are
// refused; a file is written under a temporary name and takes its final name
// only when it is whole; a size limit and a ratio check stop archive bombs.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QTemporaryFile;

namespace vks {

enum class ArchiveKind { Unknown, Zip, Tar, TarGz, TarBz2, TarXz, Lzh, Cab, Rar, Gca };

// The kind an archive's file name gives (its extension, in any case).
ArchiveKind archiveKindOf(const QString& path);
// The extension of the name in upper case without its dot ("RAR", "TAR.GZ").
QString archiveExtensionWord(const QString& path);
// Whether archives of the kind can be written here.
bool canPackKind(ArchiveKind kind);

// Asked often during long work: false stops it.
using KeepGoing = std::function<bool()>;

// How far long work has come, for whoever shows it: bytes of files packed
// out of all of them, or bytes of the archive read out of its size. The work
// updates it before each call of its KeepGoing; total 0 is "not known".
struct WorkProgress {
    qint64 done = 0;
    qint64 total = 0;
};

struct UnpackLimits {
    qint64 maxTotalBytes = qint64(16) << 30;  // all files together
    qint64 ratioFloorBytes = qint64(32) << 20;  // below this much output, no ratio check
    qint64 maxRatio = 500;                    // output bytes per byte read from the archive
    qint64 maxEntries = 1000000;
};

struct UnpackResult {
    bool ok = false;
    QString error;        // why it failed (empty when ok)
    QStringList refused;  // names left out because they were unsafe
    int written = 0;      // files written
};

// Unpacks the archive at a native path into a native folder (made when missing).
UnpackResult unpackArchive(const QString& archivePath, const QString& folder, const UnpackLimits& limits,
                           const KeepGoing& keepGoing, WorkProgress* progress = nullptr);

struct PackItem {
    QString source;  // native path of a file, folder or link
    QString name;    // its name inside the archive, parts separated by "/"
};

// The items for a list of native sources (files, folders taken with all they
// hold, names with "*" and "?" in their last part), named after their path
// below `base` (a native folder ending in "/"). `exclude` (the archive being
// written) is left out. False with *missing set when a source does not exist.
bool gatherPackItems(const QStringList& sources, const QString& base, const QString& exclude,
                     QList<PackItem>* items, QString* missing);

// The folder every path lies in (parts compared whole), ending in "/";
// empty when they share none.
QString commonFolder(const QStringList& nativePaths);

// Writes the items into a new archive of the kind at a native path. A ZIP
// archive that exists keeps the entries that are not written again. The
// archive takes its name only when it is whole. False with *error on failure.
bool packArchive(ArchiveKind kind, const QString& archivePath, const QList<PackItem>& items,
                 const KeepGoing& keepGoing, QString* error, WorkProgress* progress = nullptr);

// The archive written under a temporary name beside its final one takes that
// name (replacing an old archive only now). False with *error when it cannot.
bool putArchiveInPlace(QTemporaryFile& temp, const QString& archivePath, QString* error);

// Writes the files among the items (a cabinet holds no folders or links) into
// a new CAB archive, compressed with MSZIP.
bool writeCabinet(const QString& archivePath, const QList<PackItem>& items, const KeepGoing& keepGoing,
                  QString* error);
// Writes the items into a new LZH archive (level-2 headers, CP932 names, -lh5-).
bool writeLzh(const QString& archivePath, const QList<PackItem>& items, const KeepGoing& keepGoing, QString* error);

}  // namespace vks
