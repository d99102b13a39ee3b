/*
 * Eight processors and three files give three jobs; zero files give one.
 */
#include "jobplan.h"

#include <algorithm>

int ProfileJobCount(int processors, int files)
{
    return std::clamp(std::min(processors, files), 1, MaxProfileJobs);
}
