#pragma once

#include <QString>

// The values the command line's single-box options may take: what the encoders of the nine
// formats accept, once the adapters have fitted a value to the encoder a format uses. The window
// passes typed text through unchecked, as ever; only the command line refuses.
//
//   --size      16 to 4096 pixels a side
//   --vbitrate  16 to 16000 kbit/s
//   --fps       1 to 60 frames per second
//   --rate      8000 to 48000 Hz
//   --abitrate  8 to 320 kbit/s

// The one-line usage error for a value of `option` outside its range, or empty text when the
// value lies within it (or the option has no range). `value` has passed the option's syntax
// check: a number, or WxH for --size.
QString ValueRangeError(const QString &option, const QString &value);
