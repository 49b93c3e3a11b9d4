// The scrambled script file form (".vkx"): a script that can be run and
// included but not read as plain text.
#pragma once
#include <QByteArray>
#include <QString>

namespace vks {

QByteArray encodeVkx(const QString& program);
// False when the bytes are not in that form.
bool decodeVkx(const QByteArray& bytes, QString* program);
bool isVkxName(const QString& path);

}  // namespace vks
