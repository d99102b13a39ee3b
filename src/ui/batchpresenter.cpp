/*
 * Turns the engine's signals into the window's progress area. showProgress draws the bar and keeps
 * the tool's label, showLabel and showStatus rebuild the label and the status line from the
 * engine's state, and a one-second timer refreshes the status line between progress reports. The
 * window calls batchStarting, batchStarted and batchEnded around each run, and the timer's running
 * state also tells batchEnded whether the engine ran at all. Desktop progress and notices go
 * through the DesktopIntegration made here.
 */
#include "batchpresenter.h"

#include "convert/batchengine.h"
#include "convert/progress.h"
#include "ui/desktopintegration.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace {

// The texts belong to the main window, where the user sees them.
QString windowText(const char *text)
{
    return QCoreApplication::translate("frmMain", text);
}

} // namespace

BatchPresenter::BatchPresenter(BatchEngine &engine, const ProgressWidgets &widgets,
                               const Layout &layout, QWidget *window)
    : QObject(window)
    , m_engine(engine)
    , m_widgets(widgets)
    , m_layout(layout)
    , m_statusTimer(new QTimer(this))
    , m_desktop(new DesktopIntegration(window))
{
    m_statusTimer->setInterval(1000);
    connect(m_statusTimer, &QTimer::timeout, this, &BatchPresenter::showStatus);
    connect(&m_engine, &BatchEngine::progressChanged, this, &BatchPresenter::showProgress);
    connect(&m_engine, &BatchEngine::pausedChanged, this, &BatchPresenter::showPaused);
    connect(&m_engine, &BatchEngine::finishing, this, &BatchPresenter::showFinishing);
}

void BatchPresenter::showPaused(bool paused)
{
    if (paused) {
        m_status.pause();
        m_desktop->batchPaused();
    } else {
        m_status.resume();
        m_desktop->batchResumed();
    }
    showLabel();
    showStatus();
}

void BatchPresenter::showFinishing()
{
    m_status.setFinishing(true);
    showLabel();
    showStatus();
}

void BatchPresenter::batchStarting()
{
    m_status.start();
    m_progressLabel.clear();
    m_widgets.lblStatus->clear();
}

void BatchPresenter::batchStarted()
{
    m_statusTimer->start();
    m_desktop->batchStarted();
}

QRect BatchPresenter::progressTrack() const
{
    // Shrinks the bar's geometry by a pixel on each side: a 200x20 bar at (10,10) gives a 198x18
    // track at (11,11).
    return m_widgets.pb->geometry().adjusted(1, 1, -1, -1);
}

void BatchPresenter::showProgress(const ProgressDisplay &display)
{
    const double fraction = qBound(0.0, display.fraction, 1.0);
    QLabel *bar = m_widgets.imgPB;
    // The fraction is clamped first: on a 198-pixel track 0.5 makes the fill 99 pixels and the bar
    // 50, and 1.3 counts as 1.
    bar->resize(qRound(progressTrack().width() * fraction), bar->height());
    m_widgets.pb->setValue(qRound(fraction * 100));
    m_progressLabel = display.label;
    showLabel();
    showStatus();
}

void BatchPresenter::showLabel()
{
    if (!m_engine.isRunning())
        return;
    // While paused the label shows the bar's last percentage, so a bar at 42 gives the paused text
    // followed by " 42%".
    QString label = m_engine.isPaused() ? windowText(QT_TRANSLATE_NOOP("frmMain", "已暂停"))
            + QStringLiteral(" %1%").arg(m_widgets.pb->value())
                                        : m_progressLabel;
    if (m_engine.isFinishing())
        label += windowText(QT_TRANSLATE_NOOP("frmMain", "（完成后停止）"));
    m_widgets.lblPB->setText(label);
}

void BatchPresenter::showStatus()
{
    if (!m_engine.isRunning())
        return;
    // Converted files are the finished ones less the failed ones: 10 finished with 2 failed gives
    // 8 converted and 2 failed.
    m_status.update(m_engine.filesFinished() - m_engine.filesFailed(), m_engine.filesFailed(),
                    m_engine.filesTotal(), m_engine.overallFraction());
    // Escaped because the same label holds rich text with a link once a batch ends.
    m_widgets.lblStatus->setText(m_status.statusText().toHtmlEscaped());
    m_desktop->setProgress(m_engine.overallFraction());
}

void BatchPresenter::batchEnded(const QList<FailedFile> &failures, bool stopped, bool windowActive)
{
    const bool engineRan = m_statusTimer->isActive(); // not when the start found nothing to do
    m_statusTimer->stop();
    m_widgets.imgPB->resize(0, m_widgets.imgPB->height());
    m_widgets.pb->setValue(0);
    m_widgets.lblPB->setText(stopped ? windowText(QT_TRANSLATE_NOOP("frmMain", "已停止"))
                                     : windowText(QT_TRANSLATE_NOOP("frmMain", "Done.")));
    m_widgets.lblStatus->clear();
    // When the start found no work, no summary is shown and the desktop is told nothing.
    if (!engineRan)
        return;
    // The same count as the status line: 10 finished with 2 failures reports 8 converted.
    const int converted = m_engine.filesFinished() - int(failures.size());
    const QString summary = BatchStatus::summaryText(converted, int(failures.size()), stopped);
    m_widgets.lblStatus->setText(
        summary.toHtmlEscaped()
        + QStringLiteral(" <a href=\"output\">%1</a>")
              .arg(windowText(QT_TRANSLATE_NOOP("frmMain", "打开输出目录"))));
    // Told on the desktop too, for a user who went on working elsewhere.
    m_desktop->batchEnded(summary, windowActive);
}

void BatchPresenter::playSound()
{
    const QString path = m_layout.location(Location::Sound);
    if (!QFileInfo::exists(path)) {
        QApplication::beep();
        return;
    }
    // The sound effect is made once, with the path found at its first play; later plays reuse it.
    if (!m_sound) {
        m_sound = new QSoundEffect(this);
        m_sound->setSource(QUrl::fromLocalFile(path));
    }
    m_sound->play();
}
