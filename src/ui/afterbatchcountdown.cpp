/*
 * Runs the step chosen to follow a batch. start() records the action and the failure text; quit
 * goes through a queued call, while suspend and power-off open a non-modal box and a one-second
 * timer whose ticks count m_left down to carryOut(). carryOut() acts only when no modal dialog is
 * up; otherwise it watches that dialog's hiding and destruction and tries again afterwards.
 * cancel(), reached from the box's Cancel button or its closing, clears the action, timer, watch
 * and box, so any later queued carryOut() does nothing.
 */
#include "afterbatchcountdown.h"

#include "ui/desktopintegration.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <utility>

AfterBatchCountdown::AfterBatchCountdown(DesktopIntegration &desktop, QWidget *window)
    : QObject(window)
    , m_desktop(desktop)
    , m_window(window)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &AfterBatchCountdown::tick);
}

bool AfterBatchCountdown::countsDown(AfterBatchAction action)
{
    return action == AfterBatchAction::Suspend || action == AfterBatchAction::PowerOff;
}

void AfterBatchCountdown::start(AfterBatchAction action, const QList<FailedFile> &failures,
                                const QString &report)
{
    // Clears any earlier countdown, box or dialog watch before the new action takes over.
    cancel();
    m_action = action;
    m_failureText.clear();
    if (!failures.isEmpty()) {
        const QString log = failures.first().logPath;
        // Names the folder of the first failure's log: "/out/logs/a.log" gives "/out/logs".
        m_failureText = log.isEmpty()
            ? tr("%n 个文件未能转换，已在列表中标出。", nullptr, int(failures.size()))
            : tr("%n 个文件未能转换，已在列表中标出；日志在 %1。", nullptr, int(failures.size()))
                  .arg(QDir::toNativeSeparators(QFileInfo(log).absolutePath()));
    }
    if (action == AfterBatchAction::Nothing)
        return;
    if (action == AfterBatchAction::Quit) {
        // Queued: the batch's own end (its report) comes first.
        QMetaObject::invokeMethod(this, &AfterBatchCountdown::carryOut, Qt::QueuedConnection);
        return;
    }
    m_left = m_seconds;
    m_box = new QMessageBox(QMessageBox::Information, QStringLiteral("Velkarin"), QString(),
                            QMessageBox::NoButton, m_window);
    m_box->setObjectName(QStringLiteral("msgAfterBatch"));
    m_box->setAttribute(Qt::WA_DeleteOnClose);
    // The window stays usable: the user may go on working and let the countdown run out.
    m_box->setWindowModality(Qt::NonModal);
    if (!report.isEmpty())
        m_box->setDetailedText(report);
    if (!failures.isEmpty())
        m_box->setIcon(QMessageBox::Warning);
    m_box->addButton(tr("取消"), QMessageBox::RejectRole)
        ->setObjectName(QStringLiteral("cmdCancel"));
    // Any end of the box, the Cancel button or closing it, cancels the action.
    connect(m_box, &QDialog::finished, this, &AfterBatchCountdown::cancel);
    showText();
    m_box->show();
    m_timer->start();
}

void AfterBatchCountdown::cancel()
{
    m_action = AfterBatchAction::Nothing;
    m_timer->stop();
    if (m_waitingFor)
        m_waitingFor->removeEventFilter(this);
    m_waitingFor = nullptr;
    closeBox();
}

void AfterBatchCountdown::closeBox()
{
    if (!m_box)
        return;
    // Disconnects first so the box, hidden now and deleted later, no longer calls back into this
    // object.
    m_box->disconnect(this);
    m_box->hide();
    m_box->deleteLater();
    m_box = nullptr;
}

void AfterBatchCountdown::showText()
{
    if (!m_box)
        return;
    const bool suspend = m_action == AfterBatchAction::Suspend;
    // With 60 seconds the first tick shows 59 and the sixtieth reaches 0 and acts; zero left means
    // the time ran out while a dialog is open.
    const QString when = m_left > 0
        ? (suspend ? tr("%n 秒后睡眠。", nullptr, m_left) : tr("%n 秒后关机。", nullptr, m_left))
        : (suspend ? tr("对话框关闭后睡眠。") : tr("对话框关闭后关机。"));
    m_box->setText(m_failureText.isEmpty() ? when : m_failureText + QLatin1Char('\n') + when);
}

void AfterBatchCountdown::tick()
{
    if (--m_left > 0) {
        showText();
        return;
    }
    m_timer->stop();
    carryOut();
}

void AfterBatchCountdown::carryOut()
{
    if (m_action == AfterBatchAction::Nothing)
        return;
    // The countdown's own box is non-modal, so only another dialog holds the action back here.
    if (QWidget *dialog = QApplication::activeModalWidget()) {
        // Asked again once it has gone; the user may still cancel meanwhile.
        if (dialog != m_waitingFor) {
            if (m_waitingFor)
                m_waitingFor->removeEventFilter(this);
            m_waitingFor = dialog;
            dialog->installEventFilter(this);
            // Either the dialog hiding (seen by the event filter) or its destruction starts
            // another try; UniqueConnection keeps repeated waits on the same dialog from
            // connecting twice.
            connect(dialog, &QObject::destroyed, this, &AfterBatchCountdown::carryOut,
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
        }
        showText();
        return;
    }
    m_waitingFor = nullptr;
    // Clears the action before acting, so a second queued carryOut() returns at once.
    const AfterBatchAction action = std::exchange(m_action, AfterBatchAction::Nothing);
    closeBox();
    switch (action) {
    case AfterBatchAction::Quit:
        emit quitRequested();
        break;
    case AfterBatchAction::Suspend:
        m_desktop.suspend();
        break;
    case AfterBatchAction::PowerOff:
        m_desktop.powerOff();
        break;
    case AfterBatchAction::Nothing:
        break;
    }
}

bool AfterBatchCountdown::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_waitingFor && event->type() == QEvent::Hide) {
        watched->removeEventFilter(this);
        m_waitingFor = nullptr;
        // Queued: the dialog is still the modal one while it hides.
        QMetaObject::invokeMethod(this, &AfterBatchCountdown::carryOut, Qt::QueuedConnection);
    }
    // Returns false, so the dialog still gets its own hide event.
    return false;
}
