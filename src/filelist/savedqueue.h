#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What runs under way have made in the output and work folders, which their end would remove: the
// claimed output names (empty until the tool's file replaces them) and the partial files.
struct RunLeftovers {
    QStringList claims;
    QStringList partials;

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

    // A missing file is an empty queue; a damaged one too, with *error saying why.
    static SavedQueue load(const QString &path, QString *error = nullptr);
    // False, with *error saying why, when the file cannot be written; the old file then stays.
    bool save(const QString &path, QString *error = nullptr) const;

    // Removes each leftover that is still what the run left: an empty claimed name, a partial
    // file. A claim the tool's finished file replaced is not a leftover and stays.
    static void removeLeftovers(const RunLeftovers &leftovers);

    friend bool operator==(const SavedQueue &, const SavedQueue &) = default;
};
