#pragma once

#include <QString>

// The name an adapter's finished file goes to. Nothing that holds that name is ever replaced,
// with one exception: the empty file the caller created beforehand to claim the name (the
// program claims every output name it hands out, so that two batches never pick the same one).
// That claim is recognised by its identity when the adapter starts, and it is replaced only while
// it is still that same, empty file.
class OutputTarget {
public:
    enum class Outcome {
        Moved,
        NameTaken, // another file holds the name; the partial file stays where it is
        Failed
    };

    explicit OutputTarget(QString path);

    // Looks at what holds the name now; false with *why when it is taken by anything but an
    // empty regular file (a claim).
    bool inspect(QString *why);
    // Moves the finished file to the name, atomically and without replacing anything but the
    // untouched claim.
    Outcome takeFrom(const QString &partialPath, QString *why);
    // Removes the claim when the conversion came to nothing, unless someone has written to it or
    // replaced it meanwhile.
    void releaseClaim();

    const QString &path() const { return m_path; }

private:
    bool isUntouchedClaim() const;
    Outcome moveWithoutReplacing(const QString &partialPath, QString *why);
    Outcome replaceClaim(const QString &partialPath, QString *why);

    QString m_path;
    bool m_claimed = false;
    quint64 m_device = 0;
    quint64 m_inode = 0;
};
