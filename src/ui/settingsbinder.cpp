#include "settingsbinder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

void showText(QComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    box->setCurrentIndex(index);
    if (index < 0)
        box->setEditText(text);
}

// The item the box's text names, or -1, as an editable box reports its selection.
int selectionIndex(const QComboBox *box)
{
    return box->isEditable() ? box->findText(box->currentText()) : box->currentIndex();
}

} // namespace

SettingsBinder::SettingsBinder(const SettingsBoxes &boxes, QObject *parent)
    : QObject(parent)
    , m_boxes(boxes)
{
    connect(m_boxes.format, &QComboBox::currentIndexChanged, this, &SettingsBinder::formatPicked);
    // RMVB and RM use their other boxes only once a size is chosen.
    connect(m_boxes.frameSize, &QComboBox::currentTextChanged, this, &SettingsBinder::showUse);
    showUse();
}

void SettingsBinder::fillItems(const SettingsBoxes &boxes)
{
    boxes.format->addItems(FormatItems());
    boxes.frameSize->addItems(ShownFrameSizeItems());
    boxes.videoBitrate->addItems(VideoBitrateItems());
    boxes.frameRate->addItems(FrameRateItems());
    boxes.sampleRate->addItems(SampleRateItems());
    boxes.audioBitrate->addItems(AudioBitrateItems());
    boxes.channels->addItems(ChannelItems());
}

void SettingsBinder::show(const ConversionSettings &settings)
{
    {
        const QSignalBlocker blocker(m_boxes.format);
        m_boxes.format->setCurrentIndex(settings.formatSelected ? int(settings.format) : -1);
    }
    showText(m_boxes.frameSize, ShownFrameSize(settings.frameSize));
    showText(m_boxes.videoBitrate, settings.videoBitrate);
    showText(m_boxes.frameRate, settings.frameRate);
    showText(m_boxes.sampleRate, settings.sampleRate);
    showText(m_boxes.audioBitrate, settings.audioBitrate);
    m_boxes.channels->setCurrentIndex(settings.channelIndex);
    m_boxes.outputFolder->setText(settings.outputFolder);
    showUse();
}

ConversionSettings SettingsBinder::settings() const
{
    ConversionSettings settings;
    const std::optional<OutputFormat> format = FormatFromIndex(m_boxes.format->currentIndex());
    settings.format = format.value_or(OutputFormat::Rmvb);
    settings.formatSelected = format.has_value();
    settings.frameSize = FrameSizeFromShown(m_boxes.frameSize->currentText());
    settings.videoBitrate = m_boxes.videoBitrate->currentText();
    settings.frameRate = m_boxes.frameRate->currentText();
    settings.sampleRate = m_boxes.sampleRate->currentText();
    settings.audioBitrate = m_boxes.audioBitrate->currentText();
    settings.channelIndex = selectionIndex(m_boxes.channels);
    settings.outputFolder = m_boxes.outputFolder->text();
    return settings;
}

void SettingsBinder::formatPicked()
{
    const std::optional<OutputFormat> format = FormatFromIndex(m_boxes.format->currentIndex());
    if (!format)
        return;
    ConversionSettings picked = settings();
    picked.selectFormat(*format);
    show(picked);
}

void SettingsBinder::setLocked(bool locked)
{
    m_locked = locked;
    m_boxes.format->setEnabled(!locked);
    showUse();
}

void SettingsBinder::showUse()
{
    const std::optional<OutputFormat> format = FormatFromIndex(m_boxes.format->currentIndex());
    const BoxUses uses = format ? UsedBoxes(*format, settings().frameSize) : BoxUses{};
    QComboBox *const boxes[] = {m_boxes.frameSize,  m_boxes.videoBitrate, m_boxes.frameRate,
                                m_boxes.sampleRate, m_boxes.audioBitrate, m_boxes.channels};
    for (int i = 0; i < ParameterBoxCount; ++i) {
        QComboBox *box = boxes[i];
        const BoxUse &use = uses.boxes[size_t(i)];
        box->setEnabled(!m_locked && use.used);
        box->setToolTip(use.used ? QString() : tr("此格式不用此项，转换时用：%1").arg(use.instead));
    }
}
