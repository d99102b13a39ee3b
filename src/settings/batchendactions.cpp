/*
 * Runs the end-of-batch actions when the engine finishes without being stopped: the output folder
 * is opened, then the sound plays when SoundPrompt is 0.
 */
#include "batchendactions.h"

#include "convert/batchengine.h"

BatchEndActions::BatchEndActions(const BatchEngine &engine, const AppOptions &options,
                                 std::function<void(const QString &)> openFolder,
                                 std::function<void()> playSound, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_options(options)
    , m_openFolder(std::move(openFolder))
    , m_playSound(std::move(playSound))
{
    connect(&engine, &BatchEngine::finished, this, [this](const QList<FailedFile> &, bool stopped) {
        if (stopped)
            return;
        // Either callback may be empty; each is checked before it is called.
        if (m_openFolder)
            m_openFolder(m_engine.settings().outputFolder);
        if (m_playSound && m_options.SoundPrompt == 0)
            m_playSound();
    });
}
