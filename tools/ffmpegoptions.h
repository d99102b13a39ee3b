#pragma once

#include "adapterplan.h"

#include <QStringList>

// FFmpeg syntax: -i INPUT -y [-vn] [-s WxH] [-vcodec C] [-b N] [-f F] [-acodec C] [-ar N] [-ab N]
// [-ac N] OUTPUT, repaired where FFmpeg 5 would refuse it; and what the profiles add: -c copy,
// -crf, -preset, -pix_fmt, -vf, -profile:v, -level:v, -tag:v, -fpsmax, -maxrate, -bufsize,
// -row-mt, -deadline, -cpu-used, -movflags; and the program's own -target-size BYTES and
// -loudness LUFS, which fitpasses.h turns into runs before the output's, -hw KIND[:DEVICE] (the
// video on the graphics card, in software again should the card fail) and -measure (the output's
// SSIM and PSNR against the source once it is made).
AdapterPlan planCoder(const QStringList &arguments);
