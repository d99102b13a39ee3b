#pragma once

#include "ui/frmmain.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// A temporary program folder and work folder, with helpers to write files into them.
struct ProgramFolder
{
    QTemporaryDir root;
    QString home = root.path() + QStringLiteral("/home");
    QString work = root.path() + QStringLiteral("/work");

    ProgramFolder()
    {
        QDir().mkpath(home);
        QDir().mkpath(work);
        qputenv("VELKARIN_WORK_DIR", work.toLocal8Bit());
    }

    QString setupPath() const { return home + QStringLiteral("/setup.ini"); }

    void write(const QString &path, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    QByteArray read(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Records what the window asks the desktop to open for one URL scheme (the handler is called by
// its slot name).
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    explicit UrlRecorder(const QString &scheme = QStringLiteral("file"))
        : m_scheme(scheme)
    {
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(m_scheme); }

    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }

private:
    QString m_scheme;
};
