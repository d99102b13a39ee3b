#pragma once

#include "settings/settingsstore.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The options dialog: switches the completion sound on and off and stores the options file; it
// also sets how batches run (files at once, one pass, the outputs' dates), kept in the batch
// options file beside it. Built afresh from the settings' owner each time it is shown, and writes
// through it.
class frmOptions : public QDialog {
    Q_OBJECT

public:
    explicit frmOptions(SettingsStore &settings, QWidget *parent = nullptr);

    // Opens a new dialog modally over parent without blocking the caller; it deletes itself
    // when closed.
    static frmOptions *showModal(SettingsStore &settings, QWidget *parent);

signals:
    // A confirmed file could not be written (the values still hold for this run).
    void saveFailed(const QString &path, const QString &reason);

private:
    void Command1_Click();

    SettingsStore &m_settings;
    AppOptions &m_options;
    QLabel *m_label1;
    QComboBox *m_cmbSR;
    QLabel *m_lblJobs;
    QSpinBox *m_spnJobs;
    QCheckBox *m_chkOnePass;
    QCheckBox *m_chkKeepDate;
    QCheckBox *m_chkSourceName;
    QPushButton *m_command1;
    QPushButton *m_command2;
};
