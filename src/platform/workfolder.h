#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// The folder one running program (a window or a batch) keeps its intermediate and temporary
// files in: made fresh inside the user's work folder, private to the user, removed when the
// program ends. A lock file inside names the owner, so folders left by a program that was killed
// can be told apart from those of programs still running and are swept at the next start.
class WorkFolder {
public:
    // Sweeps stale folders in root, then makes a new one there (root is made when missing).
    explicit WorkFolder(const QString &root);
    ~WorkFolder(); // removes the folder and everything in it

    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; } // empty when it could not be made
    QString errorString() const { return m_error; }

    // Removes the folders in root whose owner no longer runs; returns how many went.
    static int SweepStale(const QString &root);

private:
    QString m_path;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
};
