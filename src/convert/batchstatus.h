#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <optional>

// What the window says about a batch beside its progress bar: how many files are converted of
// all (the failed ones counted apart), and the time left once the batch has run long enough for its
// speed to mean something; at the end, a summary. Fed by the engine's figures; the clock is given,
// so tests can move it.
class BatchStatus {
    Q_DECLARE_TR_FUNCTIONS(BatchStatus)

public:
    // Milliseconds on a steady clock.
    explicit BatchStatus(std::function<qint64()> clock = {});

    void start();
    // While paused the batch's clock stands still, and the text says it is paused.
    void pause();
    void resume();
    bool isPaused() const { return m_pausedAtMs >= 0; }
    // The batch ends once the files under way are done: the text says so.
    void setFinishing(bool finishing) { m_finishing = finishing; }
    // The engine's figures: files converted, files failed, all files, the whole batch's fraction.
    void update(int converted, int failed, int filesTotal, double fraction);

    // Seconds left, from the speed so far; empty in the first seconds and before any progress.
    std::optional<qint64> secondsLeft() const;
    QString statusText() const;
    static QString summaryText(int converted, int failed, bool stopped);
    static QString durationText(qint64 seconds);

    // Below this the speed is mostly the encoder starting up.
    static constexpr qint64 EstimateAfterMs = 5000;

private:
    qint64 runningMs() const;

    std::function<qint64()> m_clock;
    qint64 m_startMs = 0;
    qint64 m_pausedMs = 0; // in earlier pauses
    qint64 m_pausedAtMs = -1; // when the pause under way began
    bool m_finishing = false;
    int m_converted = 0;
    int m_failed = 0;
    int m_filesTotal = 0;
    double m_fraction = 0;
};
