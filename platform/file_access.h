// Reading files and their attributes for scripts. Failures come back as an
// explicit record with the error numbers scripts know, for the caller to
// report, instead of an ambient "last error".
#pragma once
#include <QString>

namespace vks {

struct SystemError {
    int number = 0;  // 0: no error; 53 file not found, 70 permission denied, ...
    QString text;
    bool failed() const { return number != 0; }
};

// The record for an errno value (5, 52, 53, 57, 58, 61, 70, 75, 76).
SystemError systemErrorFromErrno(int errnoValue);
SystemError systemError(int number);

// The whole text file at a script path: UTF-8 or CP932 as the bytes show,
// lone LF and lone CR turned into CR LF. When it cannot be read the text is
// empty and *error says why (53 when the file does not exist).
QString readTextFile(const QString& scriptPath, SystemError* error);

// Attribute bits as scripts know them.
enum FileAttribute {
    AttrReadOnly = 1,   // the owner may not write
    AttrHidden = 2,     // the name begins with "."
    AttrSystem = 4,     // never on this system
    AttrDirectory = 16,
    AttrArchive = 32,   // every regular file
};
// The attribute bits of the file at a script path; on failure the record's
// number is 53 (no such file) or another error.
SystemError fileAttributes(const QString& scriptPath, int* bits);

}  // namespace vks
