#pragma once

#include "settings/batchoptions.h"
#include "settings/settingsstore.h"

#include <QObject>
#include <QString>

class QComboBox;
class QWidget;

// The window's choice of what follows a batch that converted every file (cmbAfterBatch):
// nothing, quit, suspend or power off. Kept in batch.ini (through the settings' owner) as soon as
// it changes.
class AfterBatchChoice : public QObject {
    Q_OBJECT

public:
    AfterBatchChoice(SettingsStore &settings, QWidget *window);

    AfterBatchAction action() const;
    QWidget *widget() const;

signals:
    void saveFailed(const QString &path, const QString &reason);

private:
    void save();

    SettingsStore &m_settings;
    QComboBox *cmbAfterBatch;
};
