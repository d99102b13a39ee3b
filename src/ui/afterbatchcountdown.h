#pragma once

#include "convert/conversionjob.h"
#include "settings/batchoptions.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class DesktopIntegration;
class QMessageBox;
class QTimer;
class QWidget;

// Carries out what follows a batch that ran to its end: the window's own exit, or a suspend or a
// power-off through logind after a countdown that the user can cancel in a message box that does
// not block the window. Nothing happens while a dialog of the program waits for an answer: the
// action then waits until that dialog is closed. The countdown's box is the batch's report too:
// it says how many files failed and where to look, with the whole report as its details, so
// that no other box lies hidden under it.
class AfterBatchCountdown : public QObject {
    Q_OBJECT

public:
    static constexpr int DefaultSeconds = 60;

    AfterBatchCountdown(DesktopIntegration &desktop, QWidget *window);

    void setCountdownSeconds(int seconds) { m_seconds = seconds; }
    // Replaces any action still pending; Nothing only cancels. report: what the batch's end
    // would show on its own (failures, what was left out), empty when all went well.
    void start(AfterBatchAction action, const QList<FailedFile> &failures = {},
               const QString &report = {});
    // Whether start(action) shows a box, which then carries the batch's report.
    static bool countsDown(AfterBatchAction action);
    void cancel();
    bool isPending() const { return m_action != AfterBatchAction::Nothing; }

signals:
    // The window's exit, as its exit button does it.
    void quitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tick();
    void carryOut();
    void showText();
    void closeBox();

    DesktopIntegration &m_desktop;
    QWidget *m_window;
    QTimer *m_timer;
    int m_seconds = DefaultSeconds;
    int m_left = 0;
    QString m_failureText; // how many failed and where to look; empty when none did
    AfterBatchAction m_action = AfterBatchAction::Nothing;
    QPointer<QMessageBox> m_box;
    QPointer<QWidget> m_waitingFor; // the dialog whose answer the action waits for
};
