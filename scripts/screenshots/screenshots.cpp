// Takes the README's screenshots in one language: the main window with four files queued, the
// options dialog and the feedback form; with a program folder whose data/ holds the adapters, also
// the window during a real batch and after it, with one file failed. scripts/screenshots.sh runs
// it under Xvfb.
//   screenshots OUTPUT_FOLDER zh|en [DATA_FOLDER]
#include "app/language.h"
#include "convert/batchengine.h"
#include "filelist/filelist.h"
#include "platform/layout.h"
#include "settings/batchendactions.h"
#include "ui/frmmain.h"
#include "ui/frmoptions.h"
#include "ui/frmsuggest.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

bool save(QWidget &widget, const QString &path)
{
    const bool saved = widget.grab().save(path);
    QTextStream(saved ? stdout : stderr) << (saved ? "wrote " : "cannot write ") << path << '\n';
    return saved;
}

// A real batch in a window of its own: a footage-like clip that converts and a file that is no
// media; one shot while the clip converts, one after the end.
void takeBatchShots(const QString &data, const QString &home, bool english, const QString &out,
                    const QString &suffix, int &failures)
{
    const QString folder = home + "/batch";
    QDir().mkpath(folder + "/data");
    for (const char *tool : {"conv", "coder", "coder2"})
        QFile::link(data + '/' + tool, folder + "/data/" + tool);
    const QString clip = home + (english ? "/holiday.mp4" : "/假期.mp4");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                  "testsrc2=size=640x360:rate=25:duration=20,noise=alls=30:allf=t", "-f", "lavfi",
                  "-i", "sine=duration=20", "-shortest", clip});
    ffmpeg.waitForFinished(-1);
    const QString broken = home + (english ? "/broken-download.flv" : "/下载中断.flv");
    QFile junk(broken);
    if (junk.open(QIODevice::WriteOnly))
        junk.write(QByteArray(4096, 'x'));
    junk.close();

    auto *window = new frmMain(folder);
    window->findChild<QComboBox *>("cmbOF")->setCurrentIndex(2);
    window->findChild<QLineEdit *>("txtPath")->setText(home + "/output");
    window->fileList().AddPaths({clip, broken});
    window->fileList().UpdateHint();
    window->endActions().setPlaySound([] {});
    window->endActions().setOpenFolder([](const QString &) {});
    window->show();
    auto shotTaken = std::make_shared<bool>(false);
    QObject::connect(&window->engine(), &BatchEngine::progressChanged, window,
                     [=, &failures](const ProgressDisplay &display) {
                         if (*shotTaken || display.fraction < 0.4)
                             return;
                         *shotTaken = true;
                         failures += !save(*window, out + "window-running" + suffix);
                     });
    QObject::connect(&window->engine(), &BatchEngine::finished, window, [=, &failures] {
        QTimer::singleShot(500, window, [=, &failures] {
            for (QMessageBox *box : window->findChildren<QMessageBox *>())
                box->close();
            QTimer::singleShot(300, window, [=, &failures] {
                failures += !save(*window, out + "window-failed" + suffix);
                qApp->exit(failures == 0 ? 0 : 1);
            });
        });
    });
    window->imgStart_Click();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || args.size() > 4 || (args[2] != "zh" && args[2] != "en")) {
        QTextStream(stderr) << "usage: screenshots OUTPUT_FOLDER zh|en [DATA_FOLDER]\n";
        return 2;
    }
    const bool english = args[2] == "en";
    InstallTranslations(english ? Language::English : Language::Chinese);
    const QString suffix = english ? QStringLiteral("-en.png") : QStringLiteral(".png");
    const QString out = args[1] + QLatin1Char('/');

    QTemporaryDir home;
    qputenv("VELKARIN_WORK_DIR", (home.path() + "/work").toLocal8Bit());
    frmMain window(home.path());
    const QString videos = english ? QStringLiteral("Videos") : QStringLiteral("视频");
    window.fileList().AddPaths(
        {"/home/lin/" + videos + "/travel-2024.flv", "/home/lin/" + videos + "/concert.mp4",
         "/home/lin/" + videos + "/lecture-01.avi", "/home/lin/Music/interview.wav"});
    window.fileList().UpdateHint();
    window.findChild<QLineEdit *>("txtPath")->setText("/tmp/velkarin/output");
    window.show();

    frmOptions optionsDialog(window.settingsStore());
    optionsDialog.show();
    // The feedback form filled in and sent (to a port where nothing listens, which answers at
    // once), so it shows its last status line.
    frmSuggest feedback;
    feedback.setEndpoint(QStringLiteral("http://127.0.0.1:9/suggest?name="));
    feedback.findChild<QLineEdit *>("txtName")->setText(english ? "Li Ming" : "李明");
    feedback.findChild<QLineEdit *>("txtEMail")->setText("liming@example.org");
    feedback.findChild<QLineEdit *>("txtComment")
        ->setText(english ? "Fast conversion, please add more formats!"
                          : "转换速度很快，希望增加更多格式！");
    feedback.show();
    feedback.findChild<QPushButton *>("Command3")->click();
    feedback.findChild<QLineEdit *>("txtName")->setFocus();
    feedback.findChild<QLineEdit *>("txtName")->selectAll();

    int failures = 0;
    QObject::connect(&feedback, &frmSuggest::replyFinished, &app, [&] {
        // Once everything is shown and painted.
        QTimer::singleShot(500, &app, [&] {
            failures += !save(window, out + "window" + suffix);
            failures += !save(optionsDialog, out + "options" + suffix);
            failures += !save(feedback, out + "feedback" + suffix);
            if (args.size() == 4)
                takeBatchShots(args[3], home.path(), english, out, suffix, failures);
            else
                app.exit(failures == 0 ? 0 : 1);
        });
    });
    return app.exec();
}
