#include "adaptermain.h"
#include "mencoderoptions.h"

// Stage one: MEncoder's option syntax over FFmpeg, with MEncoder's progress lines.
int main(int argc, char *argv[])
{
    return runAdapter(argc, argv, planConv, FfmpegJob::ProgressStyle::MEncoder);
}
