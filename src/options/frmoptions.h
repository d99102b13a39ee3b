#pragma once

#include "appoptions.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

// The options dialog: switches the completion sound on and off and stores the options file.
// Built afresh from the record each time it is shown.
class frmOptions : public QDialog {
    Q_OBJECT

public:
    frmOptions(AppOptions &options, const QString &optionsPath, QWidget *parent = nullptr);

    // Opens a new dialog modally over parent without blocking the caller; it deletes itself
    // when closed.
    static frmOptions *showModal(AppOptions &options, const QString &optionsPath, QWidget *parent);

private:
    void Command1_Click();

    AppOptions &m_options;
    QString m_optionsPath;
    QLabel *m_label1;
    QComboBox *m_cmbSR;
    QPushButton *m_command1;
    QPushButton *m_command2;
};
