#pragma once

#include "convert/conversionsettings.h"
#include "convert/profilestore.h"
#include "settings/recordfields.h"

#include <QString>

// The profile the window was left with, kept in a file of its own (profile.ini: "profile=ID" and
// "quality=STEP" lines), so that setup.ini keeps its form and the last of the nine formats.
struct ProfileChoice {
    QString id; // empty: one of the nine, as setup.ini says
    QString quality; // empty: the profile's default

    friend bool operator==(const ProfileChoice &, const ProfileChoice &) = default;
};

// What the file holds; a missing file, an unknown line or a value that cannot be an id or a step
// reads as no choice of that part.
ProfileChoice LoadProfileChoice(const QString &path);
// Rewrites the file whole through a temporary file; says why when it cannot be written.
SaveResult SaveProfileChoice(const ProfileChoice &choice, const QString &path);

// The choice as it stands in settings: nothing without a profile.
ProfileChoice ChoiceOf(const ConversionSettings &settings);
// Converts with the chosen profile at its quality, when the profiles have it; an id that is gone
// (a profile of one's own deleted by hand) leaves the settings at the nine.
void ApplyProfileChoice(ConversionSettings &settings, const ProfileChoice &choice,
                        const ProfileStore &profiles);
