#include "afterbatchchoice.h"

#include <QComboBox>
#include <QLabel>
#include <QWidget>

AfterBatchChoice::AfterBatchChoice(SettingsStore &settings, QWidget *window)
    : QObject(window)
    , m_settings(settings)
    , cmbAfterBatch(new QComboBox(window))
{
    auto *label = new QLabel(tr("全部完成后"), window);
    label->setObjectName(QStringLiteral("cmbAfterBatchLabel"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(226, 432, 126, 20);
    label->setBuddy(cmbAfterBatch);

    cmbAfterBatch->setObjectName(QStringLiteral("cmbAfterBatch"));
    cmbAfterBatch->setGeometry(356, 431, 136, 22);
    cmbAfterBatch->addItem(tr("无操作"), int(AfterBatchAction::Nothing));
    cmbAfterBatch->addItem(tr("退出程序"), int(AfterBatchAction::Quit));
    cmbAfterBatch->addItem(tr("睡眠"), int(AfterBatchAction::Suspend));
    cmbAfterBatch->addItem(tr("关机"), int(AfterBatchAction::PowerOff));
    cmbAfterBatch->setToolTip(tr("转换完全部文件后做什么"));
    // Suspend and power off are chosen for the run at hand: one left from an earlier start would
    // turn the machine off after a batch the user started without thinking of it.
    const AfterBatchAction saved = m_settings.batchOptions().afterBatch;
    cmbAfterBatch->setCurrentIndex(
        cmbAfterBatch->findData(int(holdsAcrossStarts(saved) ? saved : AfterBatchAction::Nothing)));
    connect(cmbAfterBatch, &QComboBox::currentIndexChanged, this, &AfterBatchChoice::save);
}

QWidget *AfterBatchChoice::widget() const
{
    return cmbAfterBatch;
}

AfterBatchAction AfterBatchChoice::action() const
{
    return AfterBatchAction(cmbAfterBatch->currentData().toInt());
}

bool AfterBatchChoice::holdsAcrossStarts(AfterBatchAction action)
{
    return action == AfterBatchAction::Nothing || action == AfterBatchAction::Quit;
}

void AfterBatchChoice::save()
{
    // The saved choice stays for the next start; a choice for this run only leaves it as it is.
    if (!holdsAcrossStarts(action()))
        return;
    BatchOptions options = m_settings.batchOptions();
    options.afterBatch = action();
    if (const SaveResult saved = m_settings.setBatchOptions(options); !saved)
        emit saveFailed(m_settings.batchOptionsPath(), saved.error);
}
