// The per-day access value with which start-up marks a run as trusted.
#pragma once
#include <QtGlobal>

namespace vks {

// Today's value: computed from the date and a constant kept in the settings
// store ("VKScript\AccessKey"; a fixed default when it is not set).
quint32 todayAccessValue();

}  // namespace vks
