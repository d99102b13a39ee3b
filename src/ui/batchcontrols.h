#pragma once

#include <QList>
#include <QObject>

class BatchEngine;
class QPushButton;
class QWidget;

// The two controls beside the stop button: pause/continue (F8 or the Pause key) and finish then
// stop. What a pause means for the status line and the desktop is the batch presenter's.
class BatchControls : public QObject {
    Q_OBJECT

public:
    BatchControls(BatchEngine &engine, QWidget *window);

    // The controls work only while a batch runs.
    void setBatchRunning(bool running);
    // Pause and finish-then-stop, in the order Tab visits them.
    QList<QWidget *> widgets() const;

private:
    void togglePause();
    void showPaused(bool paused);

    BatchEngine &m_engine;
    QPushButton *cmdPause;
    QPushButton *cmdFinishStop;
};
