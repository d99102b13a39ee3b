#pragma once

#include "platform/adaptercontract.h" // PartialFileVariable hands one to an adapter

#include <QString>

// One run's partial output file (named by PartialPathFor), known by its exact name and removed
// by that name when it goes out of scope, unless committed (moved to its final name). Whoever
// starts a run creates it exclusively, so the name never is anybody else's file and removing it
// never touches another run's.
class PartialFile {
public:
    PartialFile() = default;
    ~PartialFile();
    PartialFile(PartialFile &&other) noexcept;
    PartialFile &operator=(PartialFile &&other) noexcept;
    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;

    // Creates the first of PartialPathFor(outputPath, pid, 1, 2, ...) that nothing holds, empty.
    // A null object with *why set when the folder takes no new file.
    static PartialFile create(const QString &outputPath, qint64 pid, QString *why);
    // Takes charge of a partial file that the starter of this run created for it.
    static PartialFile adopt(const QString &path);

    bool isNull() const { return m_path.isEmpty(); }
    const QString &path() const { return m_path; }

    // The file has gone to its final name: nothing is left to remove.
    void commit();
    // Removes the file now, when it is still there.
    void remove();

private:
    explicit PartialFile(QString path);

    QString m_path;
};
