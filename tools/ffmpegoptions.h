#pragma once

#include "adapterplan.h"

#include <QStringList>

// FFmpeg syntax: -i INPUT -y [-vn] [-s WxH] [-vcodec C] [-b N] [-f F] [-acodec C] [-ar N] [-ab N]
// [-ac N] OUTPUT, repaired where FFmpeg 5 would refuse it.
AdapterPlan planCoder(const QStringList &arguments);
