/*
 * A modal options dialog that edits two records held by one SettingsStore: the sound prompt and
 * cutter values in the options record, and jobs, one-pass, keep-date and output naming in the
 * batch options. The constructor fills the controls from the store, and nothing is written until
 * OK. OK copies the controls back, saves each file on its own, emits saveFailed once for each file
 * that could not be written, and then accepts. Return only rejects. showModal creates an instance
 * that frees itself and returns without waiting for an answer.
 */
#include "frmoptions.h"

#include "settings/batchoptions.h"
#include "ui/framechrome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

frmOptions::frmOptions(SettingsStore &settings, QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_options(settings.options())
    , m_label1(new QLabel(tr("转换完毕声音提示"), this))
    , m_cmbSR(new QComboBox(this))
    , m_lblJobs(new QLabel(tr("同时转换的文件数"), this))
    , m_spnJobs(new QSpinBox(this))
    , m_chkOnePass(new QCheckBox(tr("一次转换完成（不生成中间文件）"), this))
    , m_chkKeepDate(new QCheckBox(tr("保留原文件的修改时间"), this))
    , m_chkSourceName(new QCheckBox(tr("输出文件用源文件名（不加时间）"), this))
    , m_command1(new QPushButton(tr("确定"), this))
    , m_command2(new QPushButton(tr("返回"), this))
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(tr("选项设置"));
    setModal(true);
    setFont(QFont(QStringLiteral("Tahoma"), 9));

    m_label1->setObjectName(QStringLiteral("Label1"));
    m_cmbSR->setObjectName(QStringLiteral("cmbSR"));
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command2->setObjectName(QStringLiteral("Command2"));
    m_lblJobs->setObjectName(QStringLiteral("lblJobs"));
    m_spnJobs->setObjectName(QStringLiteral("spnJobs"));
    m_chkOnePass->setObjectName(QStringLiteral("chkOnePass"));
    m_chkKeepDate->setObjectName(QStringLiteral("chkKeepDate"));
    m_chkSourceName->setObjectName(QStringLiteral("chkSourceName"));

    const BatchOptions &batch = m_settings.batchOptions();
    // QSpinBox clamps into this range, so a stored jobs value of 0 shows as 1 and is saved as 1
    // when OK is pressed.
    m_spnJobs->setRange(1, MaxJobs);
    m_spnJobs->setValue(batch.jobs);
    m_chkOnePass->setChecked(batch.onePass);
    m_chkKeepDate->setChecked(batch.keepDate);
    // Any naming other than Source shows unchecked, and OK then stores it as Time.
    m_chkSourceName->setChecked(batch.naming == OutputNaming::Source);

    m_cmbSR->setEditable(false);
    m_cmbSR->addItems({tr("ON"), tr("OFF")});
    QFont listFont = font();
    listFont.setPointSizeF(7.5);
    m_cmbSR->setFont(listFont);
    // Any stored value other than a list index leaves the list without a selection.
    m_cmbSR->setCurrentIndex(m_options.SoundPrompt >= 0 && m_options.SoundPrompt < m_cmbSR->count()
                                 ? m_options.SoundPrompt
                                 : -1);

    auto *row = new QHBoxLayout;
    row->addWidget(m_label1);
    row->addWidget(m_cmbSR, 1);
    auto *jobsRow = new QHBoxLayout;
    jobsRow->addWidget(m_lblJobs);
    jobsRow->addWidget(m_spnJobs, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_command1);
    buttons->addWidget(m_command2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->setSpacing(12);
    layout->addLayout(row);
    layout->addLayout(jobsRow);
    layout->addWidget(m_chkOnePass);
    layout->addWidget(m_chkKeepDate);
    layout->addWidget(m_chkSourceName);
    layout->addLayout(buttons);
    setFixedSize(300, 220);

    setTabOrder(m_cmbSR, m_spnJobs);
    setTabOrder(m_spnJobs, m_chkOnePass);
    setTabOrder(m_chkOnePass, m_chkKeepDate);
    setTabOrder(m_chkKeepDate, m_chkSourceName);
    setTabOrder(m_chkSourceName, m_command1);
    setTabOrder(m_command1, m_command2);
    // Enter anywhere in the dialog presses OK.
    m_command1->setDefault(true);
    m_cmbSR->setFocus();

    connect(m_command1, &QPushButton::clicked, this, &frmOptions::Command1_Click);
    connect(m_command2, &QPushButton::clicked, this, &QDialog::reject);

    new FrameChrome(this);
}

frmOptions *frmOptions::showModal(SettingsStore &settings, QWidget *parent)
{
    auto *dialog = new frmOptions(settings, parent);
    // The dialog deletes itself once it closes, so the returned pointer is good only until it is
    // accepted or rejected. A caller connects to saveFailed before either can happen.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

void frmOptions::Command1_Click()
{
    // With no selection, currentIndex is -1 and that is stored. For example, a stored 5 shows no
    // selection, and OK writes -1 back.
    m_options.SoundPrompt = static_cast<qint16>(m_cmbSR->currentIndex());
    // The cutter values are kept only as a complete, meaningful set.
    const bool keepCut = m_options.MusicCutter == 1
        && (m_options.CutFromSeconds != 0 || m_options.CutToSeconds != 0);
    if (!keepCut) {
        m_options.MusicCutter = 0;
        m_options.CutFromSeconds = 0;
        m_options.CutToSeconds = 0;
    }
    // A file that cannot be written keeps its old content; the new values stay in the record,
    // and the other file is written all the same.
    if (const SaveResult saved = m_settings.saveOptions(); !saved)
        emit saveFailed(m_settings.optionsPath(), saved.error);
    // batch.ini also holds what the window keeps there.
    BatchOptions batch = m_settings.batchOptions();
    batch.jobs = m_spnJobs->value();
    batch.onePass = m_chkOnePass->isChecked();
    batch.keepDate = m_chkKeepDate->isChecked();
    batch.naming = m_chkSourceName->isChecked() ? OutputNaming::Source : OutputNaming::Time;
    if (const SaveResult saved = m_settings.setBatchOptions(batch); !saved)
        emit saveFailed(m_settings.batchOptionsPath(), saved.error);
    // The dialog accepts even after a failed save, because the failures have already been reported
    // through saveFailed.
    accept();
}
