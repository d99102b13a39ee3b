#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// Whether a file FFmpeg has finished holds what FFmpeg said it wrote: it opens as media, has a
// picture (sound) where FFmpeg wrote one, and lasts about as long as FFmpeg's own count. A disk
// that filled up leaves an empty file, one without its index, or one whose header promises what
// is not there. One ffprobe run that reads the header (and, for a stream without an index, the
// end of the file), never the whole file, so the check costs about as much as starting ffprobe.
class OutputCheck : public QObject {
    Q_OBJECT
public:
    struct Expectation {
        bool video = false;
        bool audio = false;
        double seconds = 0; // FFmpeg's time= at the end
    };

    explicit OutputCheck(QObject *parent = nullptr);

    // Checks the file with the given ffprobe; ends with finished().
    void start(const QString &ffprobe, const QString &path, const Expectation &expected);

    // What ffprobe's answer (the arguments below, its exit status first) says is wrong with the
    // file, in words that follow "the output is incomplete: "; empty when nothing is.
    static QString verdict(bool probed, const QByteArray &json, const Expectation &expected);
    static QStringList arguments(const QString &path);

signals:
    // Empty when the file is whole; otherwise what is wrong with it.
    void finished(const QString &failure);

private:
    void onProbed();

    QProcess m_probe;
    Expectation m_expected;
    bool m_done = false;
};
