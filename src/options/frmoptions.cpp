/*
 * A modal dialog that edits one option, the completion sound, in a record the caller owns and that
 * outlives the dialog. The index in the combo box is the stored value. Accepting writes that index
 * back, resets incomplete cutter values, and saves the record to the options file; the return
 * button rejects without touching the record. showModal creates an instance that deletes itself.
 */
#include "frmoptions.h"

#include "ui/framechrome.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmOptions::frmOptions(AppOptions &options, const QString &optionsPath, QWidget *parent)
    : QDialog(parent)
    , m_options(options)
    , m_optionsPath(optionsPath)
    , m_label1(new QLabel(QStringLiteral("转换完毕声音提示"), this))
    , m_cmbSR(new QComboBox(this))
    , m_command1(new QPushButton(QStringLiteral("确定"), this))
    , m_command2(new QPushButton(QStringLiteral("返回"), this))
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("选项设置"));
    setModal(true);
    setFont(QFont(QStringLiteral("Tahoma"), 9));

    m_label1->setObjectName(QStringLiteral("Label1"));
    m_cmbSR->setObjectName(QStringLiteral("cmbSR"));
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command2->setObjectName(QStringLiteral("Command2"));

    m_cmbSR->setEditable(false);
    // The item order defines the stored values: index 0 is ON and index 1 is OFF.
    m_cmbSR->addItems({QStringLiteral("ON"), QStringLiteral("OFF")});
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
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_command1);
    buttons->addWidget(m_command2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->setSpacing(16);
    layout->addLayout(row);
    layout->addLayout(buttons);
    setFixedSize(300, 120);

    setTabOrder(m_cmbSR, m_command1);
    setTabOrder(m_command1, m_command2);
    m_command1->setDefault(true);
    m_cmbSR->setFocus();

    connect(m_command1, &QPushButton::clicked, this, &frmOptions::Command1_Click);
    connect(m_command2, &QPushButton::clicked, this, &QDialog::reject);

    new FrameChrome(this);
}

frmOptions *frmOptions::showModal(AppOptions &options, const QString &optionsPath, QWidget *parent)
{
    auto *dialog = new frmOptions(options, optionsPath, parent);
    // open() returns at once and the dialog is deleted after it closes, so the returned pointer is
    // valid only until then.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

void frmOptions::Command1_Click()
{
    // With nothing selected, currentIndex() is -1, and -1 is stored.
    m_options.SoundPrompt = static_cast<qint16>(m_cmbSR->currentIndex());
    // The cutter values are kept only as a complete, meaningful set.
    const bool keepCut = m_options.MusicCutter == 1
        && (m_options.CutFromSeconds != 0 || m_options.CutToSeconds != 0);
    if (!keepCut) {
        m_options.MusicCutter = 0;
        m_options.CutFromSeconds = 0;
        m_options.CutToSeconds = 0;
    }
    // A file that cannot be written keeps its old content; the new values stay in the record.
    SaveOptions(m_options, m_optionsPath);
    accept();
}
