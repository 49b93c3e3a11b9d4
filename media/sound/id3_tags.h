// Writing the tags of an MP3 file (title, artist, album, year, comment,
// genre) into its ID3v2 tag, keeping every other frame (pictures, lyrics ...),
// and into its ID3v1 tag when it has one. The file is replaced only when the
// new one is complete: a failure leaves it as it was.
#pragma once
#include <QHash>
#include <QString>

namespace vks::sound {

// Keys: "title", "artist", "album", "year", "comment", "genre" (the ID3v1
// genre number as text). False with *error when nothing was changed.
bool writeMp3Tags(const QString& path, const QHash<QString, QString>& fields, QString* error);

}  // namespace vks::sound
