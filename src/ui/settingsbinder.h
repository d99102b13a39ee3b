#pragma once

#include "convert/boxuse.h"
#include "convert/conversionsettings.h"

#include <QObject>

class QComboBox;
class QLineEdit;

// The window's format list, parameter boxes and output-folder box.
struct SettingsBoxes {
    QComboBox *format;
    QComboBox *frameSize;
    QComboBox *videoBitrate;
    QComboBox *frameRate;
    QComboBox *sampleRate;
    QComboBox *audioBitrate;
    QComboBox *channels;
    QLineEdit *outputFolder;
};

// Binds the boxes to a ConversionSettings: the core decides what a format pick, the defaults and
// setup.ini put into them, and the boxes only show it, translated where a value is shown in the
// user's language. What the boxes hold is read back as language-free values. A box the chosen
// format does not use is disabled, its tooltip saying what the format uses in its place.
class SettingsBinder : public QObject {
    Q_OBJECT

public:
    SettingsBinder(const SettingsBoxes &boxes, QObject *parent);

    // Puts the settings into the boxes; a value that is no item of its list stands as typed text.
    void show(const ConversionSettings &settings);
    // The settings as the boxes hold them now, typed texts included.
    ConversionSettings settings() const;

    static void fillItems(const SettingsBoxes &boxes);

    // While a batch runs the format and every box are locked; unlocked, the boxes the format
    // uses are enabled again.
    void setLocked(bool locked);

private:
    // Enables the boxes the current choice uses and explains the others.
    void showUse();

    // A pick in the format list loads the format's preset into the boxes.
    void formatPicked();

    SettingsBoxes m_boxes;
    bool m_locked = false;
};
