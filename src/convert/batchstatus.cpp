/*
 * Turns the engine's counts and overall fraction into the status line beside the progress bar and
 * the end-of-batch summary, timing the batch on a millisecond clock that is passed in. start
 * resets every figure and records the start time, and update then stores each new set of figures.
 * pause and resume keep a total of the time spent paused, so runningMs leaves it out. secondsLeft
 * extrapolates the remaining time from that running time and the fraction done, and statusText
 * joins the counts, the finishing and paused states and that estimate.
 */
#include "batchstatus.h"

#include <QElapsedTimer>

#include <cmath>

BatchStatus::BatchStatus(std::function<qint64()> clock)
    : m_clock(std::move(clock))
{
    // With no clock given, a QElapsedTimer started here is used; the lambda holds it through a
    // shared_ptr, so it lives as long as m_clock.
    if (!m_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_clock = [timer] { return timer->elapsed(); };
    }
}

void BatchStatus::start()
{
    m_startMs = m_clock();
    m_pausedMs = 0;
    // -1 means not paused (isPaused tests >= 0), so a start also ends any pause left from before.
    m_pausedAtMs = -1;
    m_finishing = false;
    m_converted = 0;
    m_failed = 0;
    m_filesTotal = 0;
    m_fraction = 0;
}

void BatchStatus::update(int converted, int failed, int filesTotal, double fraction)
{
    m_converted = converted;
    m_failed = failed;
    m_filesTotal = filesTotal;
    // NaN or infinity becomes 0, which makes secondsLeft give no estimate; other values are
    // clamped to 0..1.
    m_fraction = std::isfinite(fraction) ? qBound(0.0, fraction, 1.0) : 0;
}

void BatchStatus::pause()
{
    // A second pause keeps the first pause's time, so the whole pause is counted.
    if (!isPaused())
        m_pausedAtMs = m_clock();
}

void BatchStatus::resume()
{
    if (!isPaused())
        return;
    // Example: paused at 12000 ms and resumed at 15000 ms adds 3000 ms to the paused total.
    m_pausedMs += m_clock() - m_pausedAtMs;
    m_pausedAtMs = -1;
}

qint64 BatchStatus::runningMs() const
{
    // While paused, the clock is read as standing at the pause's start, so the value stops
    // growing. Example: start 1000, paused total 3000, now 20000 gives 16000 ms.
    return (isPaused() ? m_pausedAtMs : m_clock()) - m_startMs - m_pausedMs;
}

std::optional<qint64> BatchStatus::secondsLeft() const
{
    const qint64 elapsedMs = runningMs();
    if (elapsedMs < EstimateAfterMs || m_fraction <= 0)
        return std::nullopt;
    // Elapsed time is scaled by what is left over what is done: 20000 ms at fraction 0.25 gives 20
    // × 0.75 / 0.25 = 60 seconds.
    return qRound64(elapsedMs / 1000.0 * (1 - m_fraction) / m_fraction);
}

QString BatchStatus::statusText() const
{
    QString files = tr("已完成 %1/%n 个文件", nullptr, m_filesTotal).arg(m_converted);
    if (m_failed > 0)
        files += tr("，失败 %n 个", nullptr, m_failed);
    if (m_finishing)
        files = tr("当前文件完成后停止。%1").arg(files);
    if (isPaused())
        return tr("已暂停。%1").arg(files);
    const std::optional<qint64> left = secondsLeft();
    // The estimate is added only once secondsLeft gives one.
    return left ? tr("%1，剩余约 %2").arg(files, durationText(*left)) : files;
}

QString BatchStatus::summaryText(int converted, int failed, bool stopped)
{
    QString counts = tr("已转换 %n 个", nullptr, converted);
    if (failed > 0)
        counts += tr("，失败 %n 个", nullptr, failed);
    return stopped ? tr("已停止。%1").arg(counts) : counts;
}

QString BatchStatus::durationText(qint64 seconds)
{
    // Past an hour the seconds are dropped: 3725 seconds gives 1 hour 2 minutes.
    if (seconds < 60)
        return tr("%1 秒").arg(seconds);
    if (seconds < 3600)
        return tr("%1 分 %2 秒").arg(seconds / 60).arg(seconds % 60);
    return tr("%1 小时 %2 分").arg(seconds / 3600).arg(seconds % 3600 / 60);
}
