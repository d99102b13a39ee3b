/*
 * Builds the pause/continue and finish-then-stop buttons and wires them to the engine. The pause
 * button's text follows the engine's pausedChanged signal rather than the click itself, and both
 * buttons stay disabled until setBatchRunning(true).
 */
#include "batchcontrols.h"

#include "convert/batchengine.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

BatchControls::BatchControls(BatchEngine &engine, QWidget *window)
    : QObject(window)
    , m_engine(engine)
    , cmdPause(new QPushButton(window))
    , cmdFinishStop(new QPushButton(tr("完成后停止"), window))
{
    cmdPause->setObjectName(QStringLiteral("cmdPause"));
    cmdPause->setGeometry(470, 326, 68, 30);
    cmdFinishStop->setObjectName(QStringLiteral("cmdFinishStop"));
    cmdFinishStop->setToolTip(tr("转换完当前文件后停止"));
    cmdFinishStop->setGeometry(539, 326, 82, 30);
    showPaused(false);
    setBatchRunning(false);

    connect(cmdPause, &QPushButton::clicked, this, &BatchControls::togglePause);
    for (const QKeySequence &key : {QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_Pause)}) {
        auto *shortcut = new QShortcut(key, window);
        // A QShortcut fires even while its button is disabled, so the button's state is checked
        // before toggling.
        connect(shortcut, &QShortcut::activated, cmdPause, [this] {
            if (cmdPause->isEnabled())
                togglePause();
        });
    }
    connect(cmdFinishStop, &QPushButton::clicked, this, [this] {
        m_engine.finishThenStop();
        // Finish-then-stop is asked once per batch; the button comes back only through
        // setBatchRunning.
        cmdFinishStop->setEnabled(false);
    });
    connect(&m_engine, &BatchEngine::pausedChanged, this, &BatchControls::showPaused);
}

void BatchControls::setBatchRunning(bool running)
{
    cmdPause->setEnabled(running);
    cmdFinishStop->setEnabled(running);
}

QList<QWidget *> BatchControls::widgets() const
{
    return {cmdPause, cmdFinishStop};
}

void BatchControls::togglePause()
{
    // Only asks the engine for the other state; the label changes when the engine reports it,
    // through showPaused.
    if (m_engine.isPaused())
        m_engine.resume();
    else
        m_engine.pause();
}

void BatchControls::showPaused(bool paused)
{
    cmdPause->setText(paused ? tr("继续") : tr("暂停"));
    cmdPause->setToolTip(paused ? tr("继续转换 (F8)") : tr("暂停转换 (F8)"));
}
