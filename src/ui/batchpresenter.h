#pragma once

#include "convert/batchstatus.h"
#include "platform/layout.h"

#include <QList>
#include <QObject>
#include <QRect>

class BatchEngine;
class DesktopIntegration;
class QLabel;
class QProgressBar;
class QSoundEffect;
class QTimer;
class QWidget;
struct FailedFile;
struct ProgressDisplay;

// The window's progress area during and after a batch.
struct ProgressWidgets {
    QLabel *imgPB; // the image bar: the fill, laid on pb's track
    QProgressBar *pb;
    QLabel *lblPB; // the stage's label
    QLabel *lblStatus; // files done and time left; the summary at the end
};

// Shows a batch as it goes: the bar and its label, the files done and the time left, the
// desktop's progress, sleep lock and notification, and the completion sound.
class BatchPresenter : public QObject {
    Q_OBJECT

public:
    BatchPresenter(BatchEngine &engine, const ProgressWidgets &widgets, const Layout &layout,
                   QWidget *window);

    // Before the engine starts: the clock of the time left starts, the last summary goes.
    void batchStarting();
    // The engine has started: the status line and the desktop follow it.
    void batchStarted();
    // The bar emptied, the stage's label and, after a batch that ran, the summary with a link to
    // the output folder. windowActive: the user sees the window, so the desktop need not tell.
    void batchEnded(const QList<FailedFile> &failures, bool stopped, bool windowActive);
    void playSound();

    DesktopIntegration &desktop() const { return *m_desktop; }

    // Where the bar's fill runs: inside pb's one-pixel border.
    QRect progressTrack() const;

private:
    void showProgress(const ProgressDisplay &display);
    // The tool's progress text, unless the batch is paused; and whether it stops after the files
    // under way.
    void showLabel();
    void showFinishing();
    void showStatus();
    // A pause stops the time left and lets the machine sleep until the batch goes on.
    void showPaused(bool paused);

    BatchEngine &m_engine;
    ProgressWidgets m_widgets;
    Layout m_layout;
    BatchStatus m_status;
    QString m_progressLabel; // as the tool's output last showed it
    QTimer *m_statusTimer;
    DesktopIntegration *m_desktop;
    QSoundEffect *m_sound = nullptr;
};
