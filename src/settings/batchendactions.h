#pragma once

#include "settings/appoptions.h"

#include <QObject>
#include <QString>

#include <functional>

class BatchEngine;

// What follows a batch that converted its queue to the end (not a stopped one): the output folder
// is opened and, when the options' sound prompt is 0 as the batch ends, the completion sound
// plays. A listener of the engine's end; a batch without a window has none.
class BatchEndActions : public QObject {
    Q_OBJECT

public:
    // options: the program's options as they stand, read at each end.
    BatchEndActions(const BatchEngine &engine, const AppOptions &options,
                    std::function<void(const QString &)> openFolder,
                    std::function<void()> playSound, QObject *parent = nullptr);

    void setPlaySound(std::function<void()> playSound) { m_playSound = std::move(playSound); }
    void setOpenFolder(std::function<void(const QString &)> openFolder)
    {
        m_openFolder = std::move(openFolder);
    }

private:
    const BatchEngine &m_engine;
    const AppOptions &m_options;
    std::function<void(const QString &)> m_openFolder;
    std::function<void()> m_playSound;
};
