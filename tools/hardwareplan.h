#pragma once

#include "adapterplan.h"
#include "platform/hardwareencoding.h"

// Puts the plan's video on the card's encoder in place of its software encoder, at the same
// constant quality; the software options stay in the plan for a run again without the card. A
// plan whose video the card has no encoder for stays in software, with a warning.
void planHardware(AdapterPlan &plan, const HardwareEncoder &encoder);
