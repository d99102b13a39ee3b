#pragma once

#include "convert/conversionsettings.h"
#include "convert/hardwareprobe.h"
#include "platform/layout.h"

#include <QString>

// Settles --hw for a batch or a dry run: "off" leaves the settings in software; "auto" probes the
// kinds in turn and takes the first card that encodes the profile's codec, else software; a kind
// named outright must work or the batch does not start. Formats and profiles without encoded
// video stay in software. Returns the message that refuses the start, empty when it starts.
QString ChooseHardware(const QString &asked, HardwareProbe &probe, ConversionSettings &settings);

// Why a probe found no card, as the user reads it.
QString HardwareFailureText(const HardwareProbe::Result &result);
