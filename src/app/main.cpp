#include "app/batchcli.h"
#include "app/batchsignals.h"
#include "app/commandline.h"
#include "app/dryrun.h"
#include "app/formatlist.h"
#include "app/handoff.h"
#include "app/hardwarechoice.h"
#include "app/language.h"
#include "app/singleinstance.h"
#include "convert/batchengine.h"
#include "platform/layout.h"
#include "platform/runtimefolder.h"
#include "platform/workfolder.h"
#include "settings/settingsstore.h"
#include "ui/frmmain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

QStringList argumentsAfterProgram(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// One window per user and program folder. A second start hands its files to the window that
// runs and ends at once (silently without files); the first one takes later starts' files. Files
// handed to a window that is closing go to the window that starts after it.
int runWindow(int &argc, char **argv, const CommandLineRequest &request)
{
    QApplication app(argc, argv);
    InstallTranslations(ChooseLanguage(request.language));
    QGuiApplication::setDesktopFileName(QStringLiteral(VELKARIN_APP_ID));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral(VELKARIN_APP_ID), QIcon(QStringLiteral(":/art/app.svg"))));
    const QString executableFolder = QCoreApplication::applicationDirPath();
    const QString programFolder = Layout::programFolderFor(request.home, executableFolder);
    const RuntimeFolder runtime = UserRuntimeFolder();
    if (runtime.path.isEmpty()) {
        QTextStream(stderr) << "velkarin: " << runtime.error << '\n';
        return 1;
    }
    SingleInstance instance(SingleInstance::lockPathFor(runtime.path, programFolder));
    const QString socketPath = SingleInstance::socketPathFor(runtime.path, programFolder);
    QString error;
    switch (StartOrHandOff(instance, socketPath, request.files, error)) {
    case WindowStart::OpenWindow:
        break;
    case WindowStart::Over:
        return 0;
    case WindowStart::Failed:
        QTextStream(stderr) << "velkarin: " << error << '\n';
        return 1;
    }
    HandOffServer handOff(socketPath);
    if (!handOff.listen())
        QTextStream(stderr) << "velkarin: later starts cannot hand files to this window: "
                            << handOff.errorString() << '\n';

    // A signal ends the window as a system close does: the encoder stopped, nothing saved.
    IgnoreBrokenPipes();
    BatchSignals batchSignals;
    int signalStatus = 0;
    frmMain window(request.home, executableFolder);
    batchSignals.watch(window.engine());
    QObject::connect(&batchSignals, &BatchSignals::stopRequested, &window,
                     [&window, &signalStatus](int signalNumber) {
                         signalStatus = 128 + signalNumber;
                         window.close();
                     });
    QObject::connect(&window, &frmMain::closing, &handOff, &HandOffServer::refuse);
    QObject::connect(&handOff, &HandOffServer::filesReceived, &window,
                     [&window](const QStringList &paths) {
                         window.OpenFiles(paths);
                         if (window.isMinimized())
                             window.showNormal();
                         window.raise();
                         window.activateWindow();
                     });
    window.show();
    window.OpenFiles(request.files);
    // The end-to-end tests start a batch in the real window this way, as the start button does.
    if (qEnvironmentVariableIsSet("VELKARIN_TEST_START_BATCH"))
        QMetaObject::invokeMethod(&window, &frmMain::imgStart_Click, Qt::QueuedConnection);
    const int status = app.exec();
    return signalStatus != 0 ? signalStatus : status;
}

} // namespace

int main(int argc, char **argv)
{
    using Mode = CommandLineRequest::Mode;
    IgnoreRelativeXdgFolders();
    const QStringList arguments = argumentsAfterProgram(argc, argv);
    // The messages need the translation, which needs the application object, whose kind depends
    // on the mode: the first parse only picks the mode; its texts are made again once translated.
    const CommandLineRequest firstParse = ParseCommandLine(arguments);
    if (firstParse.mode == Mode::Window)
        return runWindow(argc, argv, firstParse);

    QCoreApplication app(argc, argv);
    const Language language = ChooseLanguage(LanguageOption(arguments));
    InstallTranslations(language);
    CommandLineRequest request = ParseCommandLine(arguments);
    QTextStream err(stderr);
#ifdef Q_OS_UNIX
    // File names are bytes there; one that is not UTF-8 cannot be named again once decoded.
    QList<QByteArray> bytes;
    for (int i = 1; i < argc; ++i)
        bytes << QByteArray(argv[i]);
    if (const QString error = UndecodableArgumentError(bytes);
        !error.isEmpty() && (request.mode == Mode::Batch || request.mode == Mode::DryRun)) {
        err << "velkarin: " << error << '\n';
        return 2;
    }
#endif
    if (request.mode == Mode::UsageError) {
        err << "velkarin: " << request.error << '\n' << UsageText();
        return 2;
    }
    if (request.mode == Mode::Help || request.mode == Mode::Version) {
        QTextStream(stdout) << (request.mode == Mode::Help ? HelpText() : VersionText());
        return 0;
    }
    const QString executableFolder = QCoreApplication::applicationDirPath();
    // Each batch makes a work folder of its own; the listing names it by its pattern.
    Layout layout = Layout::forProgram(request.home, executableFolder);
    layout.workFolder = layout.location(Location::WorkRoot) + QStringLiteral("/velkarin-XXXXXX");
    // A profile file that is not valid is named with the reason; the others serve all the same.
    const ProfileStore profiles = ProfileStore::load(layout);
    for (const ProfileRefusal &refusal : profiles.refusals())
        err << "velkarin: "
            << QCoreApplication::translate("main", "配置文件无效：%1").arg(refusal.text()) << '\n';
    err.flush();
    QTextStream out(stdout);
    if (request.mode == Mode::Formats) {
        ListFormats(profiles,
                    language == Language::Chinese ? QStringLiteral("zh") : QStringLiteral("en"),
                    out);
        return 0;
    }
    if (request.mode == Mode::ExportProfile)
        return ExportProfileCommand(profiles, request.exportId, request.files.constFirst(), err);
    if (const QString error = ResolveProfile(request, profiles); !error.isEmpty()) {
        err << "velkarin: " << error << '\n' << UsageText();
        return 2;
    }
    if (request.mode == Mode::Batch)
        return RunBatchCommand(request, executableFolder);
    BatchSetup setup = BatchSetup::Of(SettingsStore(layout));
    request.applyTo(setup);
    HardwareProbe probe(HardwareProbe::ProgramFfmpeg(setup.layout));
    if (const QString error = ChooseHardware(request.hardware, probe, setup.settings);
        !error.isEmpty()) {
        QTextStream(stderr) << "velkarin: " << error << '\n';
        return 1;
    }
    for (const QString &note : request.unusedOptionNotes(setup.settings))
        err << "velkarin: " << note << '\n';
    err.flush();
    return RunDryRun(setup, request, out, err);
}
