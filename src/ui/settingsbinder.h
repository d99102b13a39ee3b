#pragma once

#include "convert/conversionsettings.h"
#include "convert/parameterboxes.h"

#include <QObject>

#include <optional>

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
    QComboBox *quality = nullptr; // a profile's quality step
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
    // Shows a value's text: its item when the box lists it, else the text as typed.
    static void showText(QComboBox *box, const QString &text);
    // The item the box's text names, or -1, as an editable box reports its selection.
    static int selectionIndex(const QComboBox *box);

    // Greys the boxes the chosen profile does not use, with a tooltip that says why.
    void setUsedBoxes(ParameterBoxes used, const QString &unusedTip);
    // Back to the nine formats' rules: the boxes follow the format box and the frame size, and each
    // greyed one says what the format uses in its place.
    void useFormatBoxes();
    // A running batch locks every box, the format box too; unlocked, the used ones open again.
    void setLocked(bool locked);

private:
    // A pick in the format list loads the format's preset into the boxes.
    void formatPicked();

    // Enables the boxes the current choice uses and explains the others.
    void applyEnabled();

    SettingsBoxes m_boxes;
    // Set for a profile; empty, the nine formats' rules decide.
    std::optional<ParameterBoxes> m_given;
    QString m_unusedTip;
    bool m_locked = false;
};
