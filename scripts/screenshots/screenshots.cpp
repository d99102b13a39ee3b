// Takes the README's screenshots in one language: the main window with four files queued, the
// options dialog and the feedback form. scripts/screenshots.sh runs it under Xvfb.
//   screenshots OUTPUT_FOLDER zh|en
#include "app/language.h"
#include "feedback/frmsuggest.h"
#include "filelist/filelist.h"
#include "options/frmoptions.h"
#include "ui/frmmain.h"

#include <QApplication>
#include <QLineEdit>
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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[2] != "zh" && args[2] != "en")) {
        QTextStream(stderr) << "usage: screenshots OUTPUT_FOLDER zh|en\n";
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

    AppOptions options;
    frmOptions optionsDialog(options, home.path() + "/options.ini");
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
            app.exit(failures == 0 ? 0 : 1);
        });
    });
    return app.exec();
}
