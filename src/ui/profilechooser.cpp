/*
 * Lets the format box offer saved profiles besides the output formats. The first OutputFormatCount
 * items are formats, followed by the shipped profiles and then the user's, each profile carrying
 * its id as item data. While a profile is picked, m_profile holds it and m_nine keeps the settings
 * the format boxes had, so leaving the profile brings them back. Each pick, and each quality
 * change under a profile, is stored as the profile choice. Every change the menu makes on disk
 * ends in reload.
 */
#include "profilechooser.h"

#include "convert/parameterboxes.h"
#include "ui/ccommondialogs.h"
#include "ui/messagebox.h"

#include <QAction>
#include <QComboBox>
#include <QDebug>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

ProfileChooser::ProfileChooser(SettingsBinder &binder, const SettingsBoxes &boxes,
                               QToolButton &actions, SettingsStore &settings, QWidget *window)
    : QObject(window)
    , m_binder(binder)
    , m_boxes(boxes)
    , m_settings(settings)
    , m_layout(settings.layout())
    , m_window(window)
    , m_actions(&actions)
    , m_dialogs(new CCommonDialogs(m_layout.programFolder, m_layout.separator, this))
    , m_store(ProfileStore::load(m_layout))
{
    m_dialogs->Init(window);
    // A file that is no profile is named with the reason; the others serve all the same.
    for (const ProfileRefusal &refusal : m_store.refusals())
        qWarning().noquote() << QStringLiteral("velkarin: %1").arg(refusal.text());
    fillProfiles();

    auto *menu = new QMenu(&actions);
    menu->setObjectName(QStringLiteral("menuProfile"));
    m_save = menu->addAction(tr("另存为我的配置…"), this, &ProfileChooser::saveAsOwn);
    m_import = menu->addAction(tr("导入配置…"), this, &ProfileChooser::importProfile);
    m_export = menu->addAction(tr("导出配置…"), this, &ProfileChooser::exportProfile);
    m_delete = menu->addAction(tr("删除我的配置"), this, &ProfileChooser::deleteOwn);
    m_save->setObjectName(QStringLiteral("actSaveProfile"));
    m_import->setObjectName(QStringLiteral("actImportProfile"));
    m_export->setObjectName(QStringLiteral("actExportProfile"));
    m_delete->setObjectName(QStringLiteral("actDeleteProfile"));
    actions.setMenu(menu);
    actions.setPopupMode(QToolButton::InstantPopup);

    // After the binder's own handler, which loads a format's preset.
    connect(m_boxes.format, &QComboBox::currentIndexChanged, this, &ProfileChooser::formatPicked);
    // showProfile and formatPicked block the quality box's signals while they fill it, so only a
    // change the user makes reaches this handler.
    connect(m_boxes.quality, &QComboBox::currentIndexChanged, this, [this] {
        if (m_profile)
            remember({m_profile->id, currentQuality()});
    });
    connect(m_dialogs, &CCommonDialogs::closed, this,
            [this](CCommonDialogs::Dialog dialog, bool confirmed) {
                // A cancelled dialog does nothing; Open and Save are the import and export started
                // from the menu.
                if (!confirmed)
                    return;
                if (dialog == CCommonDialogs::Dialog::Open) {
                    ProfileRefusal refusal;
                    // On success the store is read again and the imported profile is picked;
                    // otherwise the refusal says why.
                    if (const std::optional<Profile> imported = ImportProfile(
                            m_dialogs->FileName(), UserProfileFolder(m_layout), &refusal))
                        reload(imported->id);
                    else
                        fail(tr("无法导入配置：%1").arg(refusal.text()));
                } else if (dialog == CCommonDialogs::Dialog::Save) {
                    const std::optional<Profile> profile = currentProfile();
                    if (!profile)
                        return;
                    const QString path = m_dialogs->FileName();
                    // The export uses the box edits, through currentProfile, and takes the quality
                    // step picked now as its default.
                    const QString error
                        = ExportProfile(WithDefaultStep(*profile, currentQuality()), path);
                    if (!error.isEmpty())
                        fail(tr("无法导出配置：%1").arg(ProfileRefusal{path, error}.text()));
                }
            });
    updateActions();
}

// Any language other than Chinese gets the English names.
QString ProfileChooser::language() const
{
    // The installed translation set the default locale.
    return QLocale().language() == QLocale::Chinese ? QStringLiteral("zh") : QStringLiteral("en");
}

void ProfileChooser::fillProfiles()
{
    QComboBox *format = m_boxes.format;
    // Blocked so that rebuilding the list does not run formatPicked for each selection in between.
    const QSignalBlocker blocker(format);
    // A format item has no data, so an empty chosen means a format or nothing was picked, and its
    // index still holds after the rebuild. A profile is found again by its id, and the index is -1
    // if that profile is gone.
    const QString chosen = format->currentData().toString();
    const int index = format->currentIndex();
    while (format->count() > OutputFormatCount)
        format->removeItem(OutputFormatCount);
    bool users = false;
    for (const Profile &profile : m_store.profiles()) {
        // A line before the shipped ones, and another before the user's own.
        if (format->count() == OutputFormatCount || (m_store.isUsers(profile.id) && !users))
            format->insertSeparator(format->count());
        users = users || m_store.isUsers(profile.id);
        format->addItem(profile.displayName(language()), profile.id);
    }
    format->setCurrentIndex(chosen.isEmpty() ? index : format->findData(chosen));
}

void ProfileChooser::show(const ConversionSettings &settings)
{
    // The format and whether one was picked are kept apart, since the format box may show a
    // profile instead.
    m_nineFormat = settings.format;
    m_nineSelected = settings.formatSelected;
    // The binder always gets the settings without profile or quality, so under a profile the
    // format boxes still hold the nine's values.
    ConversionSettings nine = settings;
    nine.profile.reset();
    nine.quality.clear();
    m_profile.reset();
    m_binder.show(nine);
    const int item = settings.profile ? m_boxes.format->findData(settings.profile->id) : -1;
    // A profile that is no longer in the list is dropped, and the settings show as a plain format
    // pick.
    if (item < 0) {
        formatPicked(m_boxes.format->currentIndex());
        return;
    }
    m_nine = nine;
    {
        // Selected silently, because formatPicked would take the boxes as the nine's values and
        // store the choice again.
        const QSignalBlocker blocker(m_boxes.format);
        m_boxes.format->setCurrentIndex(item);
    }
    showProfile(*settings.profile, settings.quality);
}

ConversionSettings ProfileChooser::settings() const
{
    if (!m_profile)
        return m_binder.settings();
    // Under a profile, the output folder is the only value read live from the nine's boxes; the
    // rest comes from m_nine and the edited profile.
    ConversionSettings settings = m_nine;
    settings.outputFolder = m_boxes.outputFolder->text();
    settings.selectProfile(*currentProfile());
    settings.quality = currentQuality();
    return settings;
}

void ProfileChooser::setLocked(bool locked)
{
    m_locked = locked;
    updateActions();
}

void ProfileChooser::formatPicked(int index)
{
    // Format items, separators and index -1 all give an empty id, so they all take the first
    // branch.
    const QString id = m_boxes.format->itemData(index).toString();
    if (id.isEmpty()) {
        const std::optional<OutputFormat> format = FormatFromIndex(index);
        const bool leftProfile = m_profile.has_value();
        if (leftProfile) {
            // The nine's values return, with the picked format's preset as a pick loads it.
            ConversionSettings nine = m_nine;
            nine.outputFolder = m_boxes.outputFolder->text();
            if (format)
                nine.selectFormat(*format);
            m_profile.reset();
            m_binder.show(nine);
        }
        if (format) {
            m_nineFormat = *format;
            m_nineSelected = true;
        }
        {
            const QSignalBlocker blocker(m_boxes.quality);
            m_boxes.quality->clear();
        }
        m_binder.useFormatBoxes();
        updateActions();
        // Leaving a profile stores an empty choice in place of the profile's.
        if (leftProfile)
            remember({});
        return;
    }
    const std::optional<Profile> profile = m_store.find(id);
    if (!profile)
        return;
    if (!m_profile) {
        // The boxes still hold the nine's values; the format box already names the profile.
        m_nine = m_binder.settings();
        m_nine.format = m_nineFormat;
        m_nine.formatSelected = m_nineSelected;
    }
    // A newly picked profile is asked for no particular quality; BoxValuesOf decides what the box
    // shows.
    showProfile(*profile, {});
    remember({profile->id, currentQuality()});
}

void ProfileChooser::showProfile(const Profile &profile, const QString &quality)
{
    m_profile = profile;
    const ProfileBoxValues values = BoxValuesOf(profile, quality);
    SettingsBinder::showText(m_boxes.frameSize,
                             values.frameSize.isEmpty() ? QString()
                                                        : ShownFrameSize(values.frameSize));
    for (QComboBox *unused : {m_boxes.videoBitrate, m_boxes.frameRate, m_boxes.sampleRate})
        SettingsBinder::showText(unused, QString());
    SettingsBinder::showText(m_boxes.audioBitrate, values.audioBitrate);
    m_boxes.channels->setCurrentIndex(values.channelIndex);
    {
        const QSignalBlocker blocker(m_boxes.quality);
        m_boxes.quality->clear();
        // Only a profile with video has quality steps; otherwise the box stays empty.
        if (profile.video) {
            for (const QualityStep &step : profile.video->steps)
                m_boxes.quality->addItem(QualityStepText(step.name), step.name);
        }
        // A quality that is not among the steps gives -1 and leaves no step selected.
        m_boxes.quality->setCurrentIndex(m_boxes.quality->findData(values.quality));
    }
    m_binder.setUsedBoxes(UsedBoxes(profile), tr("所选配置不使用此项"));
    updateActions();
}

std::optional<Profile> ProfileChooser::currentProfile() const
{
    if (!m_profile)
        return std::nullopt;
    ProfileBoxValues values;
    // Reads the boxes back, so the user's edits reach settings, saving and export; the quality
    // step is read separately.
    values.frameSize = FrameSizeFromShown(m_boxes.frameSize->currentText());
    values.audioBitrate = m_boxes.audioBitrate->currentText();
    values.channelIndex = SettingsBinder::selectionIndex(m_boxes.channels);
    return WithBoxValues(*m_profile, values);
}

QString ProfileChooser::currentQuality() const
{
    return m_boxes.quality->currentData().toString();
}

void ProfileChooser::reload(const QString &chooseId)
{
    // Read from disk again, since a save, import or delete has just changed the files.
    m_store = ProfileStore::load(m_layout);
    fillProfiles();
    // An empty id goes back to the nine's format if one was picked, otherwise to no selection, for
    // example after the shown profile is deleted.
    const int item = chooseId.isEmpty() ? (m_nineSelected ? int(m_nineFormat) : -1)
                                        : m_boxes.format->findData(chooseId);
    {
        const QSignalBlocker blocker(m_boxes.format);
        m_boxes.format->setCurrentIndex(item);
    }
    // Called directly because the signals were blocked, so it runs exactly once, even when the
    // index did not change.
    formatPicked(item);
}

void ProfileChooser::updateActions()
{
    // The menu button is disabled as a whole while locked; inside the menu, save and export need a
    // profile, and delete needs the user's own.
    m_actions->setEnabled(!m_locked);
    m_save->setEnabled(m_profile.has_value());
    m_export->setEnabled(m_profile.has_value());
    m_delete->setEnabled(m_profile && m_store.isUsers(m_profile->id));
}

void ProfileChooser::saveAsOwn()
{
    const std::optional<Profile> profile = currentProfile();
    if (!profile)
        return;
    auto *dialog = new QInputDialog(m_window);
    dialog->setObjectName(QStringLiteral("profileNameDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("另存为我的配置"));
    dialog->setLabelText(tr("配置名称："));
    dialog->setTextValue(tr("我的%1").arg(profile->displayName(language())));
    // The profile and the step are captured now, so changes made while the name dialog is open are
    // not saved.
    const QString quality = currentQuality();
    connect(dialog, &QInputDialog::textValueSelected, this,
            [this, profile = *profile, quality](const QString &name) {
                // A name made only of blanks is refused before anything is written.
                if (name.trimmed().isEmpty()) {
                    fail(tr("配置名称不能为空"));
                    return;
                }
                const Profile own = OwnProfile(profile, name, quality, m_store.ids());
                const ProfileRefusal saved = SaveOwnProfile(own, UserProfileFolder(m_layout));
                if (!saved.reason.isEmpty()) {
                    fail(tr("无法保存配置：%1").arg(saved.text()));
                    return;
                }
                reload(own.id);
            });
    dialog->open();
}

void ProfileChooser::importProfile()
{
    m_dialogs->setTitle(tr("导入配置"));
    m_dialogs->setFilter(tr("配置文件(*.json)|*.json"));
    m_dialogs->setFileName(QString());
    m_dialogs->setMultiSelect(false);
    m_dialogs->ShowOpen(); // a confirmed pick goes on in the closed() handler
}

void ProfileChooser::exportProfile()
{
    if (!m_profile)
        return;
    m_dialogs->setTitle(tr("导出配置"));
    m_dialogs->setFilter(tr("配置文件(*.json)|*.json"));
    m_dialogs->setDefExt(QStringLiteral("json"));
    m_dialogs->setFileName(m_profile->id + QStringLiteral(".json"));
    m_dialogs->ShowSave();
}

void ProfileChooser::deleteOwn()
{
    if (!m_profile || !m_store.isUsers(m_profile->id))
        return;
    // The id is copied, since m_profile may change before the box is answered.
    const QString id = m_profile->id;
    auto *box = new QMessageBox(
        QMessageBox::Question, tr("删除我的配置"),
        tr("删除配置“%1”？\n%2").arg(m_profile->displayName(language()), m_store.userPath(id)),
        QMessageBox::Yes | QMessageBox::No, m_window);
    box->setObjectName(QStringLiteral("deleteProfileBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, box, id] {
        if (box->standardButton(box->clickedButton()) != QMessageBox::Yes)
            return;
        if (const ProfileRefusal deleted = DeleteOwnProfile(m_store, id);
            !deleted.reason.isEmpty()) {
            fail(tr("无法删除配置：%1").arg(deleted.text()));
            return;
        }
        reload({});
    });
    box->open();
}

void ProfileChooser::showStartup()
{
    // The saved profile choice is applied to the startup settings before show decides between a
    // profile and a format.
    ConversionSettings startup = m_settings.startupSettings();
    ApplyProfileChoice(startup, m_settings.profileChoice(), m_store);
    show(startup);
}

void ProfileChooser::remember(const ProfileChoice &choice)
{
    // A failed save is reported in a box and on stderr; nothing else is undone.
    if (const SaveResult saved = m_settings.setProfileChoice(choice); !saved)
        ReportSaveFailure(m_window, m_settings.profileChoicePath(), saved.error);
}

void ProfileChooser::fail(const QString &text)
{
    OpenMessageBox(m_window, QMessageBox::Critical, QStringLiteral("Velkarin"), text);
}
