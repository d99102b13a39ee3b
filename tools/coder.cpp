#include "adaptermain.h"
#include "ffmpegoptions.h"

// Stage two and MP3 (built as coder and coder2): FFmpeg's option syntax, repaired for FFmpeg 5,
// with FFmpeg's own output and time= in seconds.
int main(int argc, char *argv[])
{
    return runAdapter(argc, argv, planCoder, FfmpegJob::ProgressStyle::Ffmpeg);
}
