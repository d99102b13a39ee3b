/*
 * Offers common dialogs (open, save, folder, colour, font, printer, page setup) whose settings and
 * answers live in this object's members. Each Show call opens its dialog without blocking and
 * returns; the answer arrives through closed(kind, accepted), and only an accepted dialog writes
 * the chosen file, colour or font back into the members, where the caller reads them. Filters come
 * as "description|patterns|description|patterns", the patterns split by semicolons, and are turned
 * into Qt name filters. Chosen paths use the separator given to the constructor.
 */
#include "ccommondialogs.h"

#include "ui/folderbrowser.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

QColor fromColorRef(quint32 value)
{
    // Red sits in the low byte, green in the next and blue in the third: 0xFF8000 gives red 0,
    // green 128, blue 255.
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

quint32 toColorRef(const QColor &color)
{
    return quint32(color.red()) | quint32(color.green()) << 8 | quint32(color.blue()) << 16;
}

} // namespace

CCommonDialogs::CCommonDialogs(const QString &programFolder, QChar separator, QObject *parent)
    : QObject(parent)
    , m_programFolder(programFolder)
    , m_separator(separator)
    , m_folderBrowser(new FolderBrowser(this))
{
    // A chosen folder becomes the path and clears the file name and title, so they describe no
    // earlier file.
    connect(m_folderBrowser, &FolderBrowser::chosen, this, [this](const QString &folder) {
        m_path = folder;
        m_fileName.clear();
        m_fileTitle.clear();
        emit closed(Dialog::Folder, true);
    });
    connect(m_folderBrowser, &FolderBrowser::cancelled, this,
            [this] { emit closed(Dialog::Folder, false); });
}

QStringList CCommonDialogs::NameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Reads description and pattern pairs; an odd last part has no pattern and is dropped.
    // "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log)" and, outside Windows, "All (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
#ifndef Q_OS_WIN
        // "*.*" is every file on Windows; elsewhere it would hide the names without a dot.
        std::replace(patterns.begin(), patterns.end(), QStringLiteral("*.*"), QStringLiteral("*"));
#endif
        filters << parts.at(i) + QStringLiteral(" (") + patterns.join(QLatin1Char(' '))
                + QLatin1Char(')');
    }
    return filters;
}

bool CCommonDialogs::DescriptionsShowPatterns(const QString &filter)
{
    // A description counts as showing its pattern when it ends in one bracketed part, with spaces
    // allowed after it.
    static const QRegularExpression shown(QStringLiteral("\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    // A filter without a single pair gives false, so the details stay visible; "Text|*.txt" is
    // false too, its description having no brackets.
    bool all = parts.size() >= 2;
    for (qsizetype i = 0; all && i + 1 < parts.size(); i += 2)
        all = shown.match(parts.at(i)).hasMatch();
    return all;
}

void CCommonDialogs::applyFilter(QFileDialog &dialog, const QString &filter)
{
    const QStringList filters = NameFilters(filter);
    if (filters.isEmpty())
        return;
    // A description that shows its pattern already ("所有格式文件(*.*)") is shown once, as
    // written, not followed by the pattern a second time.
    dialog.setOption(QFileDialog::HideNameFilterDetails, DescriptionsShowPatterns(filter));
    dialog.setNameFilters(filters);
}

template<typename Answer>
void CCommonDialogs::openDialog(QDialog *dialog, Dialog kind, Answer takeAnswer)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this, kind, takeAnswer](int result) {
        // takeAnswer runs only for an accepted dialog, so a cancelled one leaves every stored
        // value as it was.
        emit closed(kind, result == QDialog::Accepted && takeAnswer());
    });
    // open() shows the dialog and returns at once; the caller learns the answer only from
    // closed().
    dialog->open();
}

QFileDialog *CCommonDialogs::fileDialog(const QString &title, const QString &folder,
                                        const QString &filter)
{
    auto *dialog = new QFileDialog(m_owner, title, folder);
    // Our own dialog, not the desktop's, so it looks alike everywhere and tests can answer it.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    applyFilter(*dialog, filter);
    return dialog;
}

bool CCommonDialogs::takeChosenFile(const QFileDialog &dialog)
{
    QStringList files = dialog.selectedFiles();
    // Empty entries are dropped; with none left the answer counts as not accepted.
    files.removeAll(QString());
    if (files.isEmpty())
        return false;
    if (m_separator != QLatin1Char('/')) {
        for (QString &file : files)
            file.replace(QLatin1Char('/'), m_separator);
    }
    const QString chosen = files.constFirst();
    m_fileNames = files;
    m_fileName = chosen;
    m_fileTitle = QFileInfo(chosen).fileName();
    // The path is everything before the last separator: "/home/a/b.txt" gives "/home/a"; a name
    // with no separator, or with it only at the start, gives an empty path.
    m_path = chosen.left(std::max<qsizetype>(0, chosen.lastIndexOf(m_separator)));
    return true;
}

void CCommonDialogs::ShowOpen()
{
    const QString fileName = FileName();
    // A file name longer than MaxFileNameLength is refused at once with a not-accepted closed
    // signal, and no dialog is shown.
    if (fileName.size() > MaxFileNameLength) {
        emit closed(Dialog::Open, false);
        return;
    }
    QFileDialog *dialog
        = fileDialog(Title(), Path().isEmpty() ? QDir::currentPath() : Path(), m_filter);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(m_multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setDefaultSuffix(m_defExt);
    if (!fileName.isEmpty())
        dialog->selectFile(fileName);
    openDialog(dialog, Dialog::Open, [this, dialog] {
        if (!takeChosenFile(*dialog))
            return false;
        // A confirmed pick leaves the current folder at the file's folder, as the system dialog
        // does.
        if (!m_path.isEmpty())
            QDir::setCurrent(m_path);
        return true;
    });
}

void CCommonDialogs::ShowSave()
{
    if (m_path.trimmed().isEmpty()) {
        m_path = m_programFolder;
    } else {
        // A trailing separator is added before the folder check; a path that is not a folder falls
        // back to the program folder.
        if (!m_path.endsWith(m_separator))
            m_path += m_separator;
        if (!QFileInfo(m_path).isDir())
            m_path = m_programFolder;
    }
    // A blank filter becomes a single every-file pair.
    const QString filter = m_filter.trimmed().isEmpty() ? QStringLiteral("*.*|*.*") : m_filter;
    QFileDialog *dialog = fileDialog(tr("Save"), m_path, filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The dialog asks nothing when the chosen file already exists.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    openDialog(dialog, Dialog::Save, [this, dialog] { return takeChosenFile(*dialog); });
}

void CCommonDialogs::ShowFolder()
{
    m_folderBrowser->open(m_owner, Title());
}

void CCommonDialogs::ShowColor(bool fullOpen)
{
    // Qt's colour dialog always shows its custom part; fullOpen has nothing left to expand.
    Q_UNUSED(fullOpen);
    // All 16 custom colour slots are reset to black each time the dialog opens.
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, Qt::black);
    auto *dialog = new QColorDialog(fromColorRef(m_color), m_owner);
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    openDialog(dialog, Dialog::Color, [this, dialog] {
        m_color = toColorRef(dialog->selectedColor());
        return true;
    });
}

void CCommonDialogs::ShowFont()
{
    QFont initial(m_fontName);
    if (m_fontSize > 0)
        initial.setPointSize(m_fontSize);
    initial.setBold(m_fontBold);
    initial.setItalic(m_fontItalic);
    initial.setUnderline(m_fontUnderline);
    auto *dialog = new QFontDialog(initial, m_owner);
    dialog->setOption(QFontDialog::DontUseNativeDialog);
    openDialog(dialog, Dialog::Font, [this, dialog] {
        const QFont chosen = dialog->selectedFont();
        m_fontName = chosen.family();
        m_fontBold = chosen.bold();
        m_fontItalic = chosen.italic();
        // Point sizes are cut to whole numbers, so 10.5 gives 10; a font sized in pixels has no
        // point size and stores 0.
        m_fontSize = qint16(chosen.pointSizeF() > 0 ? int(chosen.pointSizeF()) : 0);
        return true;
    });
}

// The printer dialogs make their own printer, on the default printer, and keep it as long as they
// live.
void CCommonDialogs::ShowPrinter()
{
    auto *dialog = new QPrintDialog(m_owner);
    // Printing a selection, a page range or to a file is not offered.
    dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog->setOption(QAbstractPrintDialog::PrintToFile, false);
    openDialog(dialog, Dialog::Printer, [] { return true; });
}

void CCommonDialogs::ShowPrinterProperties()
{
    // With no default printer the page setup is not shown, and closed reports a not-accepted
    // answer.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        emit closed(Dialog::PrinterProperties, false);
        return;
    }
    openDialog(new QPageSetupDialog(m_owner), Dialog::PrinterProperties, [] { return true; });
}
