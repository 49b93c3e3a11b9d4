/*
 * Mixes today's date, as the number yyyymmdd, with a hex constant from the settings store (or a
 * built-in default when unset or unreadable) into a nonzero 32-bit value.
 */
#include "engine/access_value.h"

#include <QDate>

#include "engine/settings_store.h"

namespace vks {

quint32 todayAccessValue() {
    bool ok = false;
    quint32 constant = SettingsStore::get(QStringLiteral("VKScript\\AccessKey")).toUInt(&ok, 16);
    if (!ok) constant = 0x5A17C3E9u;
    const QDate d = QDate::currentDate();
    quint32 v = quint32(d.year() * 10000 + d.month() * 100 + d.day());
    v = (v ^ constant) * 2654435761u;
    v ^= v >> 15;
    return v == 0 ? 1 : v;
}

}  // namespace vks
