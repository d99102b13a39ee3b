#pragma once

#include "adapterplan.h"

#include <QStringList>

// MEncoder syntax: INPUT -oac ... -lameopts ... -ovc lavc -lavcopts ... -ofps N -of avi|lavf
// -lavfopts format=X -o OUTPUT.
AdapterPlan planConv(const QStringList &arguments);
