// Precompiled header for the core: the Qt Core types every file uses.
#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QHash>
#include <QList>
#include <QByteArray>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>
