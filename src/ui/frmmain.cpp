/*
 * Builds the fixed-size, frameless main window by hand, then wires it to the batch engine,
 * presenter, queue keeper and dialogs. A start disables the controls and arms Timer1's 100 ms
 * single shot, which applies the current settings and starts the engine. The engine's finished(),
 * or a stop before the shot fires, re-enables the controls in onBatchFinished. Closing while a
 * batch runs stops it first, then closes again once it reports the stop. Menu commands arrive as
 * text written into the hidden txtAction.
 */
#include "frmmain.h"

#include "convert/batchengine.h"
#include "filelist/filelist.h"
#include "filelist/queuekeeper.h"
#include "settings/batchendactions.h"
#include "settings/batchoptions.h"
#include "settings/batchsetup.h"
#include "settings/profilechoice.h"
#include "settings/setupfile.h"
#include "ui/accessiblecontrols.h"
#include "ui/afterbatchchoice.h"
#include "ui/afterbatchcountdown.h"
#include "ui/batchcontrols.h"
#include "ui/batchpresenter.h"
#include "ui/ccommondialogs.h"
#include "ui/desktopopener.h"
#include "ui/failedrowmenu.h"
#include "ui/folderbrowser.h"
#include "ui/framechrome.h"
#include "ui/frmmenu.h"
#include "ui/frmoptions.h"
#include "ui/frmsuggest.h"
#include "ui/hintpanel.h"
#include "ui/labelbutton.h"
#include "ui/markedfilelist.h"
#include "ui/messagebox.h"
#include "ui/profilechooser.h"
#include "ui/queueinput.h"
#include "ui/settingsbinder.h"
#include "ui/skin.h"
#include "ui/toolbarbuttons.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

namespace {

// ProgramName becomes both the window title and lblWeb's text; ProgramTitle heads the message
// boxes.
const QString ProgramName = QStringLiteral("VelkarinV9.8");
const QString ProgramTitle = QStringLiteral("Velkarin");

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

} // namespace

// With a single folder, it serves as both home and executable folder.
frmMain::frmMain(const QString &programFolder, QWidget *parent)
    : frmMain(programFolder, programFolder, parent)
{
}

frmMain::frmMain(const QString &home, const QString &executableFolder, QWidget *parent)
    : QWidget(parent)
    , m_layout(Layout::forProgram(home, executableFolder))
    , m_workFolder(std::make_unique<WorkFolder>(m_layout.location(Location::WorkRoot)))
    , m_store(m_layout)
    , m_fileList(new FileList(this))
{
    // The work folder is created from the layout's work root, and its actual path is written back
    // into the layout, where deleteTemporaryFiles and others read it.
    m_layout.workFolder = m_workFolder->path();
    setObjectName(QStringLiteral("frmMain"));
    setFixedSize(ClientWidth, ClientHeight);
    setupToolBar();
    setupFileList();
    setupParameterBoxes();
    setupOutputArea();
    setupProgressArea();
    setupFrame();
    setupCommandChannel();

    // Start-up, in its fixed order.
    AttachSkin(this);
    MakeFrameless(this);
    AdjustTranslucency(this, 220);
    // The chrome looks its labels up by object name and watches only children that already exist,
    // so it has to come after every setup* call that builds them.
    m_chrome = new FrameChrome(this);
    setupDialogs();
    imgPB->resize(0, imgPB->height());
    setupRunners();
    setupAccessibility();
    m_profiles->showStartup(); // the defaults, setup.ini and the profile left chosen
    setWindowTitle(ProgramName);
    lblWeb->setText(ProgramName);
    const QString stateProblem = m_layout.stateProblem();
    // restore() fills the file list with the saved queue; its result becomes one line, escaped
    // because lblStatus shows rich text.
    m_queueKeeper
        = new QueueKeeper(*m_fileList, m_layout.location(Location::SavedQueue), stateProblem, this);
    // One note, on stderr and in the status line, without holding up the window.
    lblStatus->setText(m_queueKeeper->startupNote(m_queueKeeper->restore()).toHtmlEscaped());
}

frmMain::~frmMain()
{
    // The queue is flushed here, before QWidget's destructor deletes the children, the file list
    // among them.
    m_queueKeeper->flush();
}

void frmMain::setupToolBar()
{
    // Each button's click reaches ToolCommand with the command number MakeToolBarButtons gives it.
    CmdToolsBar = MakeToolBarButtons(this, [this](int command) { ToolCommand(command); });
}

void frmMain::setupFileList()
{
    LV = new QTreeView(this);
    LV->setObjectName(QStringLiteral("LV"));
    // The view sees the file list through a MarkedFileList proxy, which is parented to the view.
    LV->setModel(new MarkedFileList(LV));
    static_cast<MarkedFileList *>(LV->model())->setSourceModel(m_fileList);
    // The file name is the part that matters: long paths lose their middle, and the tooltip
    // holds the whole path.
    LV->setTextElideMode(Qt::ElideMiddle);
    LV->setRootIsDecorated(false);
    LV->setUniformRowHeights(true);
    LV->setSelectionMode(QAbstractItemView::SingleSelection);
    LV->setSelectionBehavior(QAbstractItemView::SelectRows);
    LV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LV->setGeometry(TwipsToPixels(60), TwipsToPixels(1350), 455, 274);
    LV->header()->setStretchLastSection(false);
    // 361 + 94 = 455, the list's width, so with stretching off the two columns fill it exactly.
    LV->setColumnWidth(0, 361);
    LV->setColumnWidth(1, 94);
    // The two columns fill the list exactly; long paths are cut, not scrolled.
    LV->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    picText = new HintPanel(
        QRect(TwipsToPixels(2280), TwipsToPixels(3120), TwipsToPixels(2445), TwipsToPixels(315)),
        this);
    picText->setObjectName(QStringLiteral("picText"));
    // Clicks and drops go through to the list beneath.
    picText->setAttribute(Qt::WA_TransparentForMouseEvents);
    picText->raise();
    // Shown only while FileList says so, and it follows hintVisibleChanged from then on.
    picText->setVisible(m_fileList->hintVisible());
    connect(m_fileList, &FileList::hintVisibleChanged, picText, &QWidget::setVisible);
}

QComboBox *frmMain::addParameterBox(const QString &name, const QString &label, int row)
{
    // Rows lie 30 pixels apart from y = 144: row 0 at 144, row 6 (cmbQ) at 144 + 180 = 324.
    const int top = 144 + row * 30;
    makeLabel(this, name + QStringLiteral("Label"), label, QRect(470, top, 64, 24));
    auto *box = new QComboBox(this);
    box->setObjectName(name);
    // Editable so that a value not in the list can be typed; NoInsert keeps typed values out of
    // the item list.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setGeometry(536, top, 156, 24);
    return box;
}

void frmMain::setupParameterBoxes()
{
    makeLabel(this, QStringLiteral("cmbOFLabel"), tr("输出格式"), QRect(470, 90, 222, 20));
    cmbOF = new QComboBox(this);
    cmbOF->setObjectName(QStringLiteral("cmbOF"));
    cmbOF->setGeometry(470, 112, 194, 24);
    cmdProfile = new QToolButton(this);
    cmdProfile->setObjectName(QStringLiteral("cmdProfile"));
    cmdProfile->setText(QStringLiteral("…"));
    cmdProfile->setToolTip(tr("我的配置：另存、导入、导出、删除"));
    cmdProfile->setGeometry(666, 112, 26, 24);

    cmbS = addParameterBox(QStringLiteral("cmbS"), tr("画面大小"), 0);
    cmbVB = addParameterBox(QStringLiteral("cmbVB"), tr("视频码率"), 1);
    cmbF = addParameterBox(QStringLiteral("cmbF"), tr("帧率"), 2);
    cmbR = addParameterBox(QStringLiteral("cmbR"), tr("采样率"), 3);
    cmbBR = addParameterBox(QStringLiteral("cmbBR"), tr("音频码率"), 4);
    cmbChannel = addParameterBox(QStringLiteral("cmbChannel"), tr("声道"), 5);
    // A profile's quality step, beside the stop button.
    cmbQ = addParameterBox(QStringLiteral("cmbQ"), tr("画质"), 6);
    // Quality is picked from its list only. At 82 pixels wide the box ends at 536 + 82 = 618,
    // clear of cmdStop at x = 622.
    cmbQ->setEditable(false);
    cmbQ->resize(82, cmbQ->height());
}

void frmMain::setupOutputArea()
{
    makeLabel(this, QStringLiteral("txtPathLabel"), tr("输出目录"), QRect(4, 372, 60, 24));
    txtPath = new QLineEdit(this);
    txtPath->setObjectName(QStringLiteral("txtPath"));
    txtPath->setGeometry(66, 372, 318, 24);

    // The same nine boxes go to the binder and to the profile chooser; fillItems fills their lists
    // before either is built on them.
    const SettingsBoxes boxes{cmbOF, cmbS, cmbVB, cmbF, cmbR, cmbBR, cmbChannel, txtPath, cmbQ};
    SettingsBinder::fillItems(boxes);
    m_binder = new SettingsBinder(boxes, this);
    m_profiles = new ProfileChooser(*m_binder, boxes, *cmdProfile, m_store, this);

    cmdBrowse = new QPushButton(tr("浏览"), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    cmdBrowse->setToolTip(tr("Select an Output Folder"));
    cmdBrowse->setGeometry(390, 371, 69, 26);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmMain::ChooseOutputFolder);

    Command3 = new QPushButton(tr("立刻开始转换！"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setGeometry(470, 362, 222, 40);
    connect(Command3, &QPushButton::clicked, this, &frmMain::imgStart_Click);

    cmdStop = new QPushButton(tr("停止转换"), this);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    cmdStop->setToolTip(tr("停止转换 (Esc)"));
    cmdStop->setGeometry(622, 326, 70, 30);
    cmdStop->setEnabled(false);
    connect(cmdStop, &QPushButton::clicked, this, &frmMain::stopBatch);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Esc stops the batch anywhere in the window, just as cmdStop does.
    connect(escape, &QShortcut::activated, this, &frmMain::stopBatch);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // A start waits for this single shot; a stop during the 100 ms cancels it before the engine
    // ever starts (see stopBatch).
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);
}

void frmMain::setupProgressArea()
{
    lblStatus = makeLabel(this, QStringLiteral("lblStatus"), QString(), QRect(4, 398, 455, 16));
    lblStatus->setTextFormat(Qt::RichText);
    // Any link in the status line opens whatever txtPath holds at the moment of the click.
    connect(lblStatus, &QLabel::linkActivated, this,
            [this] { DesktopOpener::openPath(txtPath->text(), this); });

    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setRange(0, 100);
    pb->setValue(0);
    pb->setTextVisible(false);
    pb->setGeometry(4, 416, 455, 12);

    // The image bar is the bar's fill: it lies on pb's track and measures on the same scale, so
    // the two never show different lengths.
    imgPB = makeLabel(this, QStringLiteral("imgPB"), QString(),
                      pb->geometry().adjusted(1, 1, -1, -1)); // inside pb's border
    imgPB->resize(0, imgPB->height());
    // Raised so that the fill lies over pb, not under it.
    imgPB->raise();

    lblPB = makeLabel(this, QStringLiteral("lblPB"), QString(), QRect(470, 410, 222, 18));
}

void frmMain::setupFrame()
{
    // Blank at rest, each beside a hidden twin; the frame's chrome gives the twins their lit
    // pictures and all of them their tooltips.
    const struct {
        // References let the loop below assign the imgHelp, imgMin and imgExit members and their
        // twins directly.
        QLabel *&image;
        QLabel *&twin;
        QString name;
        int left;
    } frameImages[] = {
        {imgHelp, imgHelpLight, QStringLiteral("imgHelp"), 620},
        {imgMin, imgMinLight, QStringLiteral("imgMin"), 646},
        {imgExit, imgExitLight, QStringLiteral("imgExit"), 672},
    };
    for (const auto &frame : frameImages) {
        // The images stand 26 pixels apart at x = 620, 646 and 672, each 22x22, and each twin
        // shares its image's geometry exactly.
        const QRect geometry(frame.left, 4, 22, 22);
        frame.image = makeLabel(this, frame.name, QString(), geometry);
        frame.twin = makeLabel(this, frame.name + QStringLiteral("Light"), QString(), geometry);
    }

    lblFeed = makeLabel(this, QStringLiteral("lblFeed"), tr("意见反馈"), QRect(4, 436, 80, 16));
    lblWeb = makeLabel(this, QStringLiteral("lblWeb"), QString(), QRect(560, 436, 132, 16));
    lblWeb->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    OnLabelPressed(imgHelp, [this] { OpenHelp(); });
    OnLabelPressed(imgMin, [this] {
        showMinimized();
        m_chrome->blankAfterAction(imgMin);
    });
    OnLabelPressed(imgExit, [this] { imgExit_Click(); });
    OnLabelPressed(lblFeed, [this] { openFeedbackForm(); });
    OnLabelPressed(lblWeb, [this] { DesktopOpener::open(QUrl(webAddress()), this); });
}

void frmMain::setupCommandChannel()
{
    txtAction = new QLineEdit(this);
    txtAction->setObjectName(QStringLiteral("txtAction"));
    txtAction->hide();
    // Every change of the text runs DispatchCommand, including the clear() at its end.
    connect(txtAction, &QLineEdit::textChanged, this, &frmMain::DispatchCommand);
    m_menu = new frmMenu(*txtAction, *m_fileList, this);
}

void frmMain::setupRunners()
{
    m_engine = new BatchEngine(*m_fileList, this);
    // The presenter draws progress into imgPB, pb, lblPB and lblStatus.
    m_presenter = new BatchPresenter(*m_engine, {imgPB, pb, lblPB, lblStatus}, m_layout, this);
    m_endActions = new BatchEndActions(
        *m_engine, m_store.options(),
        // Opened unasked after every batch: where nothing opens it, no box says so each time.
        [](const QString &folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); },
        [this] { m_presenter->playSound(); }, this);
    m_batchControls = new BatchControls(*m_engine, this);
    connect(m_engine, &BatchEngine::leftoversChanged, this,
            [this] { m_queueKeeper->setLeftovers(m_engine->leftovers()); });
    // A folder chosen while the batch runs is where its next files go.
    connect(txtPath, &QLineEdit::textChanged, m_engine, &BatchEngine::setOutputFolder);
    connect(m_engine, &BatchEngine::runnerFailed, this, [this](const QString &message) {
        // Failures the engine reports as runnerFailed get a critical box of their own.
        OpenMessageBox(this, QMessageBox::Critical, ProgramTitle, message);
    });
    // Two slots share finished(): Qt calls them in connection order, so onBatchFinished runs first
    // and the countdown below after it.
    connect(m_engine, &BatchEngine::finished, this, &frmMain::onBatchFinished);
    // Parented to LV, which therefore owns it.
    new FailedRowMenu(*LV);
    m_afterBatchChoice = new AfterBatchChoice(m_store, this);
    connect(m_afterBatchChoice, &AfterBatchChoice::saveFailed, this, &frmMain::reportSaveFailure);
    m_afterBatch = new AfterBatchCountdown(m_presenter->desktop(), this);
    connect(m_afterBatch, &AfterBatchCountdown::quitRequested, this, &frmMain::imgExit_Click);
    connect(m_engine, &BatchEngine::finished, this,
            [this](const QList<FailedFile> &failures, bool stopped) {
                // A stopped batch starts no after-batch action.
                if (!stopped)
                    m_afterBatch->start(m_afterBatchChoice->action(), failures,
                                        BatchReport(failures, m_engine->notes()));
            });
    connect(Timer1, &QTimer::timeout, this, [this] {
        // The settings are read when the shot fires, not when start was clicked; by then
        // setControlsEnabled(false) has locked the boxes.
        const BatchSetup setup{m_layout, currentSettings(), m_store.batchOptions(),
                               m_workFolder->errorString()};
        setup.applyTo(*m_engine, m_fileList->Count());
        m_presenter->batchStarting();
        // When Start() fails, the batch ends at once through onBatchFinished as not stopped, which
        // brings the controls back.
        if (m_engine->Start()) {
            txtPath->setText(m_engine->settings().outputFolder); // as the batch uses it
            m_presenter->batchStarted();
        } else {
            onBatchFinished({}, false); // the queue emptied while the start was armed
        }
    });
}

// The dialogs are answered later, when the user closes them; these take the answers.
void frmMain::setupDialogs()
{
    m_dialogs = new CCommonDialogs(m_layout.programFolder, m_layout.separator, this);
    m_dialogs->Init(this);
    // QueueInput takes additions to the queue, from drops on LV and the folder menu on
    // CmdToolsBar[1], using the shared CCommonDialogs.
    m_queueInput = new QueueInput(*m_fileList, *picText, *m_dialogs, m_layout.separator, this);
    m_queueInput->acceptDrops(*LV);
    connect(m_queueInput, &QueueInput::folderAdded, this, &frmMain::folderAdded);
    connect(m_queueInput, &QueueInput::nothingFound, lblStatus,
            [this](const QString &text) { lblStatus->setText(text.toHtmlEscaped()); });
    m_queueInput->attachFolderMenu(*CmdToolsBar[1]);
    m_outputFolderBrowser = new FolderBrowser(this);
    connect(m_outputFolderBrowser, &FolderBrowser::chosen, txtPath, &QLineEdit::setText);
    connect(m_outputFolderBrowser, &FolderBrowser::cancelled, this,
            [this] { txtPath->setText(m_layout.location(Location::DefaultOutput)); });
}

void frmMain::setupAccessibility()
{
    const QList<AccessibleControl> controls{
        {CmdToolsBar[0], tr("添加文件"), tr("选择一个文件加入转换列表")},
        {CmdToolsBar[1], tr("添加文件夹"), tr("把一个文件夹及其子文件夹中的 FLV 文件加入转换列表")},
        {CmdToolsBar[2], tr("移除文件"), tr("从转换列表中移除选中的文件或全部文件")},
        {CmdToolsBar[4], tr("提示设置"), tr("打开选项设置，例如转换完毕的声音提示")},
        {CmdToolsBar[5], tr("退出程序"), tr("保存当前设置并退出")},
        {LV, tr("转换列表"), tr("等待转换的文件和它们的格式")},
        {cmbOF, tr("输出格式"), tr("转换后的格式；选择后填入该格式的推荐参数")},
        {cmdProfile, tr("我的配置"),
         tr("把所选配置另存为自己的，导入、导出配置文件，删除自己的配置")},
        {cmbS, tr("画面大小"), tr("输出画面的宽和高，或原始大小")},
        {cmbVB, tr("视频码率"), tr("视频码率，单位 kbit/s")},
        {cmbF, tr("帧率"), tr("每秒帧数")},
        {cmbR, tr("采样率"), tr("音频采样率，单位 Hz")},
        {cmbBR, tr("音频码率"), tr("音频码率，单位 kbit/s")},
        {cmbChannel, tr("声道"), tr("单声道或双声道")},
        {cmbQ, tr("画质"), tr("所选配置的画质：越高画面越好，文件越大")},
        {txtPath, tr("输出目录"), tr("转换后的文件保存到这个文件夹")},
        {cmdBrowse, tr("浏览"), tr("选择输出目录")},
        {Command3, tr("开始转换"), tr("转换列表中的全部文件")},
        {cmdStop, tr("停止转换"), tr("停止正在进行的转换，未完成的文件留在列表中")},
        {lblFeed, tr("意见反馈"), tr("把您的建议或问题发送给我们")},
        {lblWeb, tr("网站"), tr("在浏览器中打开 Velkarin 的网站")},
        {imgHelp, tr("帮助"), tr("打开使用帮助")},
        {imgMin, tr("最小化"), tr("最小化窗口")},
        {imgExit, tr("退出"), tr("保存当前设置并退出")},
    };
    // The same list describes each control and then sets the Tab order.
    DescribeControls(*this, controls);
    // Tab goes down the list, then the right column: the format, the output folder, start and
    // the batch's controls with what follows a batch, then the links and the frame's images.
    QList<QWidget *> tabChain;
    for (const AccessibleControl &control : controls) {
        tabChain << control.widget;
        if (control.widget == Command3)
            tabChain << m_batchControls->widgets();
        if (control.widget == cmdStop)
            tabChain << m_afterBatchChoice->widget();
    }
    ChainTabs(tabChain);

    Command3->setToolTip(tr("开始转换"));
    BindShortcuts(
        *this,
        {
            {CmdToolsBar[0], {QKeySequence(Qt::CTRL | Qt::Key_O)}, {}},
            {CmdToolsBar[1], {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)}, {}},
            // Delete takes the selected file away, as the Remove menu's first entry does.
            {CmdToolsBar[2], {QKeySequence(Qt::Key_Delete)}, [this] { removeSelected(); }},
            {CmdToolsBar[5], {QKeySequence(Qt::CTRL | Qt::Key_Q)}, {}},
            {Command3, {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_Return)}, {}},
        });
}

ConversionSettings frmMain::currentSettings() const
{
    return m_profiles->settings();
}

QString frmMain::ProgressSpinner() const
{
    return m_engine->progressState().spinner;
}

void frmMain::ToolCommand(int index)
{
    // Codes 0 to 4 and 6 act; 5 and every other value do nothing.
    switch (index) {
    case 0:
        AddFileCommand();
        break;
    case 1:
        // The remove menu pops up at the pointer, not at the button.
        m_menu->menuRemove()->popup(QCursor::pos());
        break;
    case 2:
        openOptionsDialog();
        break;
    case 3:
        OpenHelp();
        break;
    case 4:
        imgExit_Click();
        break;
    case 6:
        AddFolderCommand();
        break;
    default:
        break;
    }
}

void frmMain::DispatchCommand()
{
    // Every comparison reads the channel afresh: an action may have changed it.
    if (txtAction->text() == QLatin1String("RemoveSelected"))
        removeSelected();
    if (txtAction->text() == QLatin1String("A"))
        ShowAbout();
    if (txtAction->text() == QLatin1String("AddaFile"))
        AddFileCommand();
    if (txtAction->text() == QLatin1String("menuAddaFolder"))
        ToolCommand(6);
    if (txtAction->text() == QLatin1String("menuExit"))
        imgExit_Click();
    if (txtAction->text() == QLatin1String("menuHelp"))
        ToolCommand(3);
    if (txtAction->text() == QLatin1String("menuOption"))
        ToolCommand(2);
    // Clearing emits textChanged once more, so this runs again with empty text and matches
    // nothing. Its own clear() then changes nothing, which ends it.
    txtAction->clear();
}

void frmMain::removeSelected()
{
    const QModelIndex current = LV->currentIndex();
    // A current row that is not selected counts as no selection, and -1 goes to RemoveSelected.
    const bool selected = current.isValid() && LV->selectionModel()->isRowSelected(current.row());
    m_fileList->RemoveSelected(selected ? current.row() : -1);
}

void frmMain::ShowAbout()
{
    OpenMessageBox(this, QMessageBox::NoIcon, ProgramTitle,
                   tr("Velkarin Team\r\n版权所有 (C) Velkarin Team，保留所有权利。\r\n")
                       + webAddress());
}

QString frmMain::helpPath() const
{
    // The page in the window's language: the installed translation set the default locale.
    return m_layout.location(QLocale().language() == QLocale::Chinese ? Location::Help
                                                                      : Location::EnglishHelp);
}

void frmMain::OpenHelp()
{
    // A missing help page is passed over in silence; the image is blanked either way.
    if (QFileInfo::exists(helpPath()))
        DesktopOpener::openPath(helpPath(), this);
    m_chrome->blankAfterAction(imgHelp);
}

void frmMain::openOptionsDialog()
{
    const frmOptions *dialog = frmOptions::showModal(m_store, this);
    connect(dialog, &frmOptions::saveFailed, this, &frmMain::reportSaveFailure);
}

void frmMain::openFeedbackForm()
{
    frmSuggest::showModal(this);
}

void frmMain::ChooseOutputFolder()
{
    m_outputFolderBrowser->open(this, tr("请选择一个文件夹:"));
}

void frmMain::setControlsEnabled(bool enabled)
{
    // Only the toolbar buttons listed in ToolBarIndexes are switched.
    for (const int index : ToolBarIndexes)
        CmdToolsBar[std::size_t(index)]->setEnabled(enabled);
    Command3->setEnabled(enabled);
    // cmdStop is always the reverse of the start button; while a batch runs, the binder and the
    // profiles are locked as well.
    cmdStop->setEnabled(!enabled);
    m_batchControls->setBatchRunning(!enabled);
    m_binder->setLocked(!enabled);
    m_profiles->setLocked(!enabled);
    lblFeed->setEnabled(enabled);
}

void frmMain::imgStart_Click()
{
    // An empty queue only warns; nothing is disabled and no shot is armed.
    if (m_fileList->Count() == 0) {
        OpenMessageBox(this, QMessageBox::Warning, tr("添加"), tr("请先添加一个文件"));
        return;
    }
    m_afterBatch->cancel(); // a new batch: the last one's action is void
    setControlsEnabled(false);
    Timer1->start();
}

void frmMain::stopBatch()
{
    // While running, the stop waits for finished(). During the armed 100 ms it cancels the shot
    // and ends the batch here as stopped. Otherwise nothing happens.
    if (m_engine->isRunning()) {
        m_engine->Stop(); // the engine's finished() brings the window back
    } else if (Timer1->isActive()) {
        Timer1->stop();
        onBatchFinished({}, true);
    }
}

void frmMain::onBatchFinished(const QList<FailedFile> &failures, bool stopped)
{
    setControlsEnabled(true);
    // When the batch ends because the window is closing, the third argument is true, just as for
    // an active window.
    m_presenter->batchEnded(failures, stopped, isActiveWindow() || m_closeWhenStopped);
    if (m_closeWhenStopped) {
        // This second close finds the engine just finished, so closeEvent deletes the temporary
        // files and accepts.
        close();
        return;
    }
    // A countdown's box carries the report: a box of its own would lie hidden under it.
    const QString report = BatchReport(failures, m_engine->notes());
    // The box appears only for a batch that ran to its end, has something to report, and has no
    // countdown that will show it.
    if (!stopped && !report.isEmpty()
        && !AfterBatchCountdown::countsDown(m_afterBatchChoice->action()))
        OpenMessageBox(this, failures.isEmpty() ? QMessageBox::Information : QMessageBox::Critical,
                       ProgramTitle, report);
}

SaveResult frmMain::saveSetup()
{
    return m_store.saveSetup(m_profiles->settings());
}

void frmMain::imgExit_Click()
{
    const SaveResult saved = saveSetup();
    // Stopped so that an armed start cannot fire once exiting has begun.
    Timer1->stop();
    if (saved) {
        close();
        return;
    }
    // The choices are lost with the window: the user reads why before it goes.
    QMessageBox *box = ReportSaveFailure(this, m_store.setupPath(), saved.error);
    // The window closes when the failure box is dismissed, whichever button is used; the settings
    // stay unsaved.
    connect(box, &QMessageBox::finished, this, &QWidget::close);
}

void frmMain::deleteTemporaryFiles()
{
    for (const char *name : {"tmpfile.wav", "tmpfile1.mp3"}) {
        const QString path = m_layout.workFolder + m_layout.separator + QLatin1String(name);
        // A file that cannot be deleted gets a few more tries, then the program ends regardless.
        for (int attempt = 0; attempt < 10 && QFileInfo(path).exists(); ++attempt)
            QFile::remove(path);
    }
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // closing() is emitted on every close attempt, including one that is ignored while the engine
    // stops.
    emit closing();
    if (m_engine->isRunning()) {
        // Stop the encoder (its adapter removes the partial file); the close completes when the
        // engine reports the stop.
        m_closeWhenStopped = true;
        m_engine->Stop();
        // Ignored, so the window stays open until onBatchFinished calls close() again.
        event->ignore();
        return;
    }
    Timer1->stop();
    // The temporary files are removed only when the close is accepted.
    deleteTemporaryFiles();
    event->accept();
}
