#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What runs under way have made in the output folders, which their end would remove: the claimed
// output names (empty until the tool's file replaces them) and the partial files; and the output
// folders the runs write into, the only ones a leftover may lie in.
struct RunLeftovers {
    QStringList claims;
    QStringList partials;
    QStringList folders;

    RunLeftovers &operator+=(const RunLeftovers &other);
    friend bool operator==(const RunLeftovers &, const RunLeftovers &) = default;
};

// The queue as it is kept between two starts of the window: its files in order, each with the
// reason it failed (empty when it did not), and the leftovers of the runs under way, which a
// program that died never removed. A JSON file, written whole through a temporary file.
struct SavedQueue {
    struct Entry {
        QString path;
        QString failure;
        friend bool operator==(const Entry &, const Entry &) = default;
    };
    QList<Entry> entries;
    RunLeftovers leftovers;

    // A larger file is refused unread.
    static constexpr qint64 MaxFileBytes = 32 * 1024 * 1024;

    // A missing file is an empty queue; a damaged one too, with *error saying why. A file that is
    // not the user's own plain file (a link, a FIFO or a device, another user's file, one that
    // others may change, one larger than MaxFileBytes) is refused at once, unread and without
    // waiting: an empty queue, *error saying why and *refused set.
    static SavedQueue load(const QString &path, QString *error = nullptr, bool *refused = nullptr);
    // False, with *error saying why, when the file cannot be written; the old file then stays.
    // Written whole into a new file renamed into place, only into a folder of the user's own and
    // never over a link or anything but a plain file.
    bool save(const QString &path, QString *error = nullptr) const;

    // Removes each leftover that is still what the run left: an empty claimed name, a partial
    // file, each a plain file of the program's own name form in one of the recorded output
    // folders. A claim the tool's finished file replaced is not a leftover and stays, and a name
    // of any other form or place is no leftover of ours, whatever the file says.
    static void removeLeftovers(const RunLeftovers &leftovers);

    friend bool operator==(const SavedQueue &, const SavedQueue &) = default;
};
