#pragma once

#include <QObject>

class BatchEngine;
class BatchStatus;
class DesktopIntegration;
class QPushButton;
class QWidget;

// The two controls beside the stop button: pause/continue (F8 or the Pause key) and finish then
// stop. A pause also stops the status line's clock and lets the machine sleep until the batch
// goes on.
class BatchControls : public QObject {
    Q_OBJECT

public:
    BatchControls(BatchEngine &engine, BatchStatus &status, DesktopIntegration &desktop,
                  QWidget *window);

    // The controls work only while a batch runs.
    void setBatchRunning(bool running);

signals:
    // The status line has something new to say.
    void statusChanged();

private:
    void togglePause();
    void showPaused(bool paused);

    BatchEngine &m_engine;
    BatchStatus &m_status;
    DesktopIntegration &m_desktop;
    QPushButton *cmdPause;
    QPushButton *cmdFinishStop;
};
