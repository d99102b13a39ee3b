#pragma once

// How many files a profile batch converts at once when the user has not said: one per
// processor, no more than there are files, and at most MaxProfileJobs, since each encoder of a
// large frame holds hundreds of megabytes. Each run then gets processors / jobs threads
// (FfmpegThreadsPerJob), so the batch keeps every core busy: the encoders' own threads leave
// cores idle in their serial parts (the decoder, the audio, the muxer), separate files do not.
constexpr int MaxProfileJobs = 4;
int ProfileJobCount(int processors, int files);
