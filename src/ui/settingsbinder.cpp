#include "settingsbinder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

void SettingsBinder::showText(QComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    box->setCurrentIndex(index);
    if (index < 0)
        box->setEditText(text);
}

int SettingsBinder::selectionIndex(const QComboBox *box)
{
    return box->isEditable() ? box->findText(box->currentText()) : box->currentIndex();
}

SettingsBinder::SettingsBinder(const SettingsBoxes &boxes, QObject *parent)
    : QObject(parent)
    , m_boxes(boxes)
{
    connect(m_boxes.format, &QComboBox::currentIndexChanged, this, &SettingsBinder::formatPicked);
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

void SettingsBinder::setUsedBoxes(ParameterBoxes used, const QString &unusedTip)
{
    m_used = used;
    m_unusedTip = unusedTip;
    applyEnabled();
}

void SettingsBinder::setLocked(bool locked)
{
    m_locked = locked;
    applyEnabled();
}

void SettingsBinder::applyEnabled()
{
    m_boxes.format->setEnabled(!m_locked);
    const struct {
        QComboBox *box;
        ParameterBox kind;
    } boxes[] = {
        {m_boxes.frameSize, ParameterBox::FrameSize},
        {m_boxes.videoBitrate, ParameterBox::VideoBitrate},
        {m_boxes.frameRate, ParameterBox::FrameRate},
        {m_boxes.sampleRate, ParameterBox::SampleRate},
        {m_boxes.audioBitrate, ParameterBox::AudioBitrate},
        {m_boxes.channels, ParameterBox::Channels},
        {m_boxes.quality, ParameterBox::Quality},
    };
    for (const auto &row : boxes) {
        if (!row.box)
            continue;
        const bool used = m_used.testFlag(row.kind);
        row.box->setEnabled(used && !m_locked);
        row.box->setToolTip(used ? QString() : m_unusedTip);
    }
}
