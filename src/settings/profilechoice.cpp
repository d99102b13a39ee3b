/*
 * Loads, saves and applies profile.ini's choice of profile and quality. Loading keeps only values
 * that match one word pattern. Applying looks the id up in the ProfileStore and checks the step
 * against that profile, so a stale file changes nothing it cannot resolve.
 */
#include "profilechoice.h"

#include <QRegularExpression>

ProfileChoice LoadProfileChoice(const QString &path)
{
    ProfileChoice choice;
    const std::optional<QByteArray> bytes = ReadSettingsFile(path);
    if (!bytes)
        return choice;
    // Allows lower-case letters, digits and hyphens, 1 to 32 of them; the empty values saved for
    // no choice fail here and stay empty.
    static const QRegularExpression word(QStringLiteral("^[a-z0-9-]{1,32}$"));
    for (const auto &[key, bytesValue] : KeyValueLines(*bytes)) {
        const QString value = QString::fromUtf8(bytesValue);
        if (!word.match(value).hasMatch())
            continue;
        if (key == "profile")
            choice.id = value;
        else if (key == "quality" && QualityStepNames().contains(value))
            choice.quality = value;
    }
    return choice;
}

SaveResult SaveProfileChoice(const ProfileChoice &choice, const QString &path)
{
    return WriteSettingsFile(
        path, "profile=" + choice.id.toUtf8() + "\r\nquality=" + choice.quality.toUtf8() + "\r\n");
}

ProfileChoice ChoiceOf(const ConversionSettings &settings)
{
    if (!settings.profile)
        return {};
    return {settings.profile->id, settings.quality};
}

void ApplyProfileChoice(ConversionSettings &settings, const ProfileChoice &choice,
                        const ProfileStore &profiles)
{
    if (choice.id.isEmpty())
        return;
    const std::optional<Profile> profile = profiles.find(choice.id);
    if (!profile)
        return;
    settings.selectProfile(*profile);
    // The quality is checked against this profile's own steps, and it is set after selectProfile
    // so that it is the last write to it.
    if (profile->video && profile->video->stepValue(choice.quality))
        settings.quality = choice.quality;
}
