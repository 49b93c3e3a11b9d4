// Packaged programs: a copy of the interpreter with a script and the files it
// needs attached behind the end of the executable image.
//
// The tail after the image:
//   "INFO:" + the script in the scrambled ".vkx" form + NUL NUL
//   then for each attached file:
//   "//FILE:" + name + "," + size in decimal + "/\" + exactly that many bytes
//   + any filler + "/END/"
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vks {

// Where the executable image ends: for ELF the furthest of the header tables,
// the sections that occupy the file and the segments; for PE the furthest
// section's raw data. 0 when the bytes are neither (or the headers point past them).
qint64 imageEnd(const uchar* data, qint64 size);

struct AttachedFile {
    QString name;        // the plain file name (the part after the last "\")
    qint64 offset = 0;   // where its data starts in the executable
    qint64 size = 0;
};

struct PackageTail {
    QByteArray payload;  // the scrambled script
    QList<AttachedFile> files;
};

// Parses the tail that starts at `start`. False with *why set when it is
// malformed: a size that runs past the file, a missing "/END/", a file name
// that is empty, "." or "..", holds "/" or a control character.
bool parseTail(const uchar* data, qint64 size, qint64 start, PackageTail* tail, QString* why);

// The executable this process runs from, when it carries a tail; otherwise empty.
QString packagedExecutable();

// A packaged run: unpacks into a fresh private folder (mode 0700) that is
// removed when the object goes, and by a guardian process when this process
// dies without getting there (a signal, a crash). Make it before any thread starts.
class PackagedRun {
public:
    explicit PackagedRun(const QString& executable);
    ~PackagedRun();
    PackagedRun(const PackagedRun&) = delete;
    PackagedRun& operator=(const PackagedRun&) = delete;

    // The private folder, with a final "/"; empty when it could not be made.
    QString folder() const { return folder_; }
    // Reads the tail, writes the attached files into the folder and gives the
    // script's text. False with *error set; then nothing has been kept.
    bool unpack(QString* program, QString* error, QString* warnings);
    // Removes the folder and everything in it.
    void removeFolder();

private:
    QString executable_;
    QString folder_;
    int guardPipe_ = -1;
};

// Writes `output`: this interpreter's image with the script and files
// attached, mode 0755. False with *error set (nothing is left at `output` then).
bool writePackage(const QString& script, const QStringList& files, const QString& output, QString* error);

}  // namespace vks
