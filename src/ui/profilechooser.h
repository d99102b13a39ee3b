#pragma once

#include "convert/conversionsettings.h"
#include "convert/profilestore.h"
#include "platform/layout.h"
#include "settings/profilechoice.h"
#include "settings/settingsstore.h"
#include "ui/settingsbinder.h"

#include <QObject>

#include <optional>

class CCommonDialogs;
class QAction;
class QToolButton;
class QWidget;

// The profiles in the window: the format box lists them after the nine (the user's own last);
// a chosen profile fills the boxes it uses (its size limit, audio bitrate and channels, and the
// quality box with its steps) and greys the others; what the boxes then hold adjusts the profile
// as the command line's options do. While a profile is chosen the nine's values wait here, so
// that setup.ini and a return to the nine find them as they were. The actions button saves the
// chosen profile as one's own, imports and exports profile files, and deletes one's own.
class ProfileChooser : public QObject {
    Q_OBJECT

public:
    // The chosen profile is kept through settings; a failed action or save is told in a message
    // box over window.
    ProfileChooser(SettingsBinder &binder, const SettingsBoxes &boxes, QToolButton &actions,
                   SettingsStore &settings, QWidget *window);

    // The settings as the program started, with the profile the window was left with when it is
    // still there.
    void showStartup();
    // Shows the settings, a profile among them when it is one of the loaded ones.
    void show(const ConversionSettings &settings);
    // The settings as the boxes hold them: the nine's values, and the profile as adjusted.
    ConversionSettings settings() const;
    const ProfileStore &profiles() const { return m_store; }
    // A batch locks the actions too.
    void setLocked(bool locked);

    // The actions; each that asks opens its dialog and returns.
    void saveAsOwn();
    void importProfile();
    void exportProfile();
    void deleteOwn();

private:
    // A profile (with its quality step) or one of the nine was chosen: kept for the next start.
    void remember(const ProfileChoice &choice);
    // An action failed; the text names the file and the reason.
    void fail(const QString &text);
    void fillProfiles();
    void formatPicked(int index);
    void showProfile(const Profile &profile, const QString &quality);
    // The profile as the boxes adjust it.
    std::optional<Profile> currentProfile() const;
    QString currentQuality() const;
    // Reads the folders again and chooses the id (empty: the last of the nine).
    void reload(const QString &chooseId);
    void updateActions();
    QString language() const;

    SettingsBinder &m_binder;
    SettingsBoxes m_boxes;
    SettingsStore &m_settings;
    Layout m_layout;
    QWidget *m_window;
    QToolButton *m_actions;
    CCommonDialogs *m_dialogs;
    ProfileStore m_store;
    std::optional<Profile> m_profile; // the chosen one as loaded
    ConversionSettings m_nine; // the nine's values, while a profile is shown
    OutputFormat m_nineFormat = OutputFormat::Rmvb;
    bool m_nineSelected = true;
    bool m_locked = false;
    QAction *m_save;
    QAction *m_import;
    QAction *m_export;
    QAction *m_delete;
};
