#pragma once

#include "convert/conversionsettings.h"
#include "platform/layout.h"
#include "platform/workfolder.h"
#include "settings/appoptions.h"
#include "settings/recordfields.h"
#include "settings/settingsstore.h"
#include "ui/messagebox.h"
#include "ui/queueinput.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>

class AfterBatchChoice;
class AfterBatchCountdown;
class BatchControls;
class BatchEndActions;
class BatchEngine;
class CCommonDialogs;
class BatchPresenter;
class FileList;
class FolderBrowser;
class HintPanel;
class QComboBox;
class ProfileChooser;
class QueueKeeper;
class SettingsBinder;
class QLabel;
class QLineEdit;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
class QTreeView;
class QUrl;
class FrameChrome;
class frmMenu;
struct FailedFile;

// The main window: the queue, the format and its parameters, the output folder, the progress
// area and the commands. It binds the core's parts; the conversion itself is BatchEngine's.
class frmMain : public QWidget {
    Q_OBJECT

public:
    explicit frmMain(const QString &programFolder, QWidget *parent = nullptr);
    // The program folder given by --home (when not empty) or the executable's folder, portable
    // or installed (see Layout::forProgram).
    frmMain(const QString &home, const QString &executableFolder, QWidget *parent = nullptr);
    ~frmMain() override;

    static constexpr int ClientWidth = 698;
    static constexpr int ClientHeight = 455;
    static constexpr int TwipsPerPixel = 15;
    // Tool-bar indexes that have a button; 3 and 6 have none.
    static constexpr std::array<int, 5> ToolBarIndexes{0, 1, 2, 4, 5};

    // Numbered commands: 0 add file, 1 Remove menu, 2 options, 3 help, 4 exit, 6 add folder.
    void ToolCommand(int index);
    // Runs the command word standing in txtAction, then empties the channel.
    void DispatchCommand();

    // The commands that ask with a dialog open it and return; they go on when it is answered.
    void AddFileCommand() { m_queueInput->addFileCommand(); }
    // Queues the files named on the command line or handed over by a second start, as a drop
    // does (also during a batch); a folder is searched as the folder command searches it.
    void OpenFiles(const QStringList &paths) { m_queueInput->openFiles(paths); }
    void AddFolderCommand() { m_queueInput->addFolderCommand(); }
    // The search half of AddFolderCommand, for a folder already chosen.
    void AddFolder(const QString &folder) { m_queueInput->addFolder(folder); }
    // The second folder command: every audio and video file of a folder tree.
    void AddMediaFolderCommand() { m_queueInput->addMediaFolderCommand(); }
    void ChooseOutputFolder();
    void imgStart_Click();
    // Saves setup.ini and closes the window; during a batch it stops the encoder first.
    void imgExit_Click();
    void ShowAbout();
    void OpenHelp();

    // The folder part of a path: up to and including its last ":" or separator.
    static QString ParsePath(const QString &path, QChar separator)
    {
        return QueueInput::ParsePath(path, separator);
    }

    FileList &fileList() const { return *m_fileList; }
    BatchEndActions &endActions() const { return *m_endActions; }
    CCommonDialogs &commonDialogs() const { return *m_dialogs; }
    BatchEngine &engine() const { return *m_engine; }
    AppOptions &options() { return m_store.options(); }
    SettingsStore &settingsStore() { return m_store; }
    const Layout &layout() const { return m_layout; }
    frmMenu &menuForm() const { return *m_menu; }
    QString LastOpenFolder() const { return m_queueInput->lastOpenFolder(); }
    bool isSearching() const { return m_queueInput->isSearching(); }
    // The settings as the controls show them now.
    ConversionSettings currentSettings() const;
    QString ProgressSpinner() const;
    void removeSelected();

    // Where the help page in the window's language lives; opened only when it exists.
    QString helpPath() const;
    static QString webAddress() { return QStringLiteral("https://velkarin.example.org"); }

signals:
    // A folder search has finished and its files are in the list.
    void folderAdded(const QString &folder, int count);
    // The window has begun to close (a batch may still be stopping): files queued from now on
    // would go with it.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setupToolBar();
    void setupFileList();
    void setupParameterBoxes();
    void setupOutputArea();
    void setupProgressArea();
    void setupFrame();
    void setupCommandChannel();
    void setupRunners();
    void setupDialogs();
    // Names and descriptions for assistive technology, the Tab order, the shortcuts.
    void setupAccessibility();

    QComboBox *addParameterBox(const QString &name, const QString &label, int row);
    void setControlsEnabled(bool enabled);
    void openOptionsDialog();
    void openFeedbackForm();
    // Stop: the running encoders end, their files and the rest stay queued.
    void stopBatch();
    void onBatchFinished(const QList<FailedFile> &failures, bool stopped);
    SaveResult saveSetup();
    // Says that a settings file could not be written, in a message box and on stderr.
    void reportSaveFailure(const QString &path, const QString &reason)
    {
        ReportSaveFailure(this, path, reason);
    }
    void deleteTemporaryFiles();

    // The controls, named as the window's commands and settings files name them; each is also
    // its widget's objectName.
    std::array<QToolButton *, 7> CmdToolsBar{};
    QTreeView *LV = nullptr;
    HintPanel *picText = nullptr;
    QComboBox *cmbOF = nullptr;
    QComboBox *cmbS = nullptr;
    QComboBox *cmbVB = nullptr;
    QComboBox *cmbF = nullptr;
    QComboBox *cmbR = nullptr;
    QComboBox *cmbBR = nullptr;
    QComboBox *cmbChannel = nullptr;
    QComboBox *cmbQ = nullptr; // a profile's quality step
    QToolButton *cmdProfile = nullptr; // save as one's own, import, export, delete
    QLineEdit *txtPath = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *cmdStop = nullptr;
    QLabel *lblStatus = nullptr; // files done, time left; the summary at the end
    QLabel *imgPB = nullptr;
    QProgressBar *pb = nullptr;
    QLabel *lblPB = nullptr;
    QLabel *imgHelp = nullptr;
    QLabel *imgMin = nullptr;
    QLabel *imgExit = nullptr;
    QLabel *imgHelpLight = nullptr;
    QLabel *imgMinLight = nullptr;
    QLabel *imgExitLight = nullptr;
    QLabel *lblFeed = nullptr;
    QLabel *lblWeb = nullptr;
    QLineEdit *txtAction = nullptr;
    QTimer *Timer1 = nullptr;

    Layout m_layout; // before m_workFolder, made in its work root
    std::unique_ptr<WorkFolder> m_workFolder;
    SettingsStore m_store; // setup.ini, options.ini and batch.ini, read once
    FileList *m_fileList = nullptr;
    SettingsBinder *m_binder = nullptr;
    ProfileChooser *m_profiles = nullptr; // the profiles in the format box, and their actions
    CCommonDialogs *m_dialogs = nullptr;
    QueueInput *m_queueInput = nullptr; // file, folder, drop and hand-off into the queue
    FolderBrowser *m_outputFolderBrowser = nullptr;
    BatchEngine *m_engine = nullptr; // owns the runners objDOS and objffmpeg
    BatchEndActions *m_endActions = nullptr; // the folder opened, the sound played
    frmMenu *m_menu = nullptr;
    FrameChrome *m_chrome = nullptr;
    BatchPresenter *m_presenter = nullptr; // progress, status, desktop and sound
    BatchControls *m_batchControls = nullptr; // pause, finish then stop
    QueueKeeper *m_queueKeeper = nullptr; // the queue kept for the next start
    AfterBatchChoice *m_afterBatchChoice = nullptr; // nothing, quit, suspend or power off
    AfterBatchCountdown *m_afterBatch = nullptr;
    bool m_closeWhenStopped = false; // an exit waits for the stopped encoder
};
