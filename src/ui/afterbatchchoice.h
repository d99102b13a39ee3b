#pragma once

#include "settings/batchoptions.h"
#include "settings/settingsstore.h"

#include <QObject>
#include <QString>

class QComboBox;
class QWidget;

// The window's choice of what follows a batch that ran to its end (cmbAfterBatch): nothing,
// quit, suspend or power off. Nothing and quit are kept in batch.ini (through the settings'
// owner) as soon as they are chosen; suspend and power off hold for this start only, and one
// found in batch.ini offers nothing.
class AfterBatchChoice : public QObject {
    Q_OBJECT

public:
    AfterBatchChoice(SettingsStore &settings, QWidget *window);

    AfterBatchAction action() const;
    QWidget *widget() const;

signals:
    void saveFailed(const QString &path, const QString &reason);

private:
    static bool holdsAcrossStarts(AfterBatchAction action);
    void save();

    SettingsStore &m_settings;
    QComboBox *cmbAfterBatch;
};
