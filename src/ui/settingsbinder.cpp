/*
 * Keeps the window's combo boxes and a ConversionSettings value in step: show writes a settings
 * value into the boxes, settings reads them back, and a format pick reads the boxes, applies the
 * format's preset and shows the result. applyEnabled runs after each of these and after each
 * frame-size change. It decides which boxes can be used from three inputs: a profile's given set,
 * otherwise the format and frame size through BoxesInstead, and the batch lock.
 */
#include "settingsbinder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

void SettingsBinder::showText(QComboBox *box, const QString &text)
{
    // Index -1 clears the selection; the text is then written into the edit field, which only an
    // editable box shows.
    const int index = box->findText(text);
    box->setCurrentIndex(index);
    if (index < 0)
        box->setEditText(text);
}

int SettingsBinder::selectionIndex(const QComboBox *box)
{
    // An editable box can hold typed text while currentIndex still points to an item, so the text
    // is looked up instead; typed text that no item matches gives -1.
    return box->isEditable() ? box->findText(box->currentText()) : box->currentIndex();
}

SettingsBinder::SettingsBinder(const SettingsBoxes &boxes, QObject *parent)
    : QObject(parent)
    , m_boxes(boxes)
{
    // The index signal also fires for changes made in code, so show blocks it while it sets the
    // index.
    connect(m_boxes.format, &QComboBox::currentIndexChanged, this, &SettingsBinder::formatPicked);
    // RMVB and RM use their other boxes only once a size is chosen.
    connect(m_boxes.frameSize, &QComboBox::currentTextChanged, this, &SettingsBinder::applyEnabled);
    // Run once, so the boxes start in the state of whatever the format box holds at construction.
    applyEnabled();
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
        // Blocked so that showing saved settings does not run formatPicked, which would overwrite
        // them with the format's preset.
        const QSignalBlocker blocker(m_boxes.format);
        // An index of -1 leaves no format chosen, and applyEnabled then keeps all nine boxes open.
        m_boxes.format->setCurrentIndex(settings.formatSelected ? int(settings.format) : -1);
    }
    // The frame size is shown in one form and stored in another; settings() turns it back through
    // FrameSizeFromShown.
    showText(m_boxes.frameSize, ShownFrameSize(settings.frameSize));
    showText(m_boxes.videoBitrate, settings.videoBitrate);
    showText(m_boxes.frameRate, settings.frameRate);
    showText(m_boxes.sampleRate, settings.sampleRate);
    showText(m_boxes.audioBitrate, settings.audioBitrate);
    m_boxes.channels->setCurrentIndex(settings.channelIndex);
    m_boxes.outputFolder->setText(settings.outputFolder);
    // Run last, because which boxes are greyed depends on the frame size just shown.
    applyEnabled();
}

ConversionSettings SettingsBinder::settings() const
{
    ConversionSettings settings;
    const std::optional<OutputFormat> format = FormatFromIndex(m_boxes.format->currentIndex());
    // With no format chosen the value reads back as Rmvb with formatSelected false, so the empty
    // choice survives a round trip through show.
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
    // Starts from the boxes' current values, so whatever selectFormat leaves untouched keeps what
    // the boxes held.
    ConversionSettings picked = settings();
    picked.selectFormat(*format);
    show(picked);
}

void SettingsBinder::setUsedBoxes(ParameterBoxes used, const QString &unusedTip)
{
    // While this is set, the profile's boxes decide and the format's BoxesInstead is not
    // consulted.
    m_given = used;
    m_unusedTip = unusedTip;
    applyEnabled();
}

void SettingsBinder::useFormatBoxes()
{
    m_given.reset();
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
    const std::optional<OutputFormat> format = FormatFromIndex(m_boxes.format->currentIndex());
    // With no format chosen yet every box of the nine stays open.
    const QMap<ParameterBox, QString> instead = m_given || !format
        ? QMap<ParameterBox, QString>{}
        : BoxesInstead(*format, FrameSizeFromShown(m_boxes.frameSize->currentText()));
    // Starts from the profile's set, or all nine, and clears each box the format replaces; a
    // format whose BoxesInstead names VideoBitrate leaves that box greyed.
    ParameterBoxes used = m_given.value_or(NineBoxes);
    for (const ParameterBox box : instead.keys())
        used &= ~ParameterBoxes(box);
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
        // The quality box is null unless a caller sets it, and it is skipped then.
        if (!row.box)
            continue;
        const bool isUsed = used.testFlag(row.kind);
        row.box->setEnabled(isUsed && !m_locked);
        QString tip;
        // An unused box gets the profile's text or what the format uses instead; a used box gets
        // an empty tip, which clears any old one. A lock greys every box but changes no tip.
        if (!isUsed)
            tip = m_given ? m_unusedTip
                          : tr("此格式不用此项，转换时用：%1").arg(instead.value(row.kind));
        row.box->setToolTip(tip);
    }
}
