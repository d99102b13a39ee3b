#include "ccommondialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

QColor fromColorRef(quint32 value)
{
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

quint32 toColorRef(const QColor &color)
{
    return quint32(color.red()) | quint32(color.green()) << 8 | quint32(color.blue()) << 16;
}

// Our own dialogs, not the desktop's, so they look alike everywhere and tests can answer them.
void useOwnDialog(QFileDialog &dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
}

} // namespace

CCommonDialogs::CCommonDialogs(const QString &programFolder, QChar separator, QObject *parent)
    : QObject(parent)
    , m_programFolder(programFolder)
    , m_separator(separator)
{ }

QStringList CCommonDialogs::NameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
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
    static const QRegularExpression shown(QStringLiteral("\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(QLatin1Char('|'));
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

void CCommonDialogs::takeChosenFile(const QFileDialog &dialog)
{
    QString chosen = dialog.selectedFiles().value(0);
    if (m_separator != QLatin1Char('/'))
        chosen.replace(QLatin1Char('/'), m_separator);
    m_fileName = chosen;
    m_fileTitle = QFileInfo(chosen).fileName();
    m_path = chosen.left(std::max<qsizetype>(0, chosen.lastIndexOf(m_separator)));
}

bool CCommonDialogs::ShowOpen()
{
    const QString fileName = FileName();
    if (fileName.size() > MaxFileNameLength)
        return false;
    const QString startFolder = Path().isEmpty() ? QDir::currentPath() : Path();
    QFileDialog dialog(m_owner, Title(), startFolder);
    useOwnDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    applyFilter(dialog, m_filter);
    dialog.setDefaultSuffix(m_defExt);
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    takeChosenFile(dialog);
    // A confirmed pick leaves the current folder at the file's folder, as the system dialog does.
    if (!m_path.isEmpty())
        QDir::setCurrent(m_path);
    return true;
}

bool CCommonDialogs::ShowSave()
{
    if (m_path.trimmed().isEmpty()) {
        m_path = m_programFolder;
    } else {
        if (!m_path.endsWith(m_separator))
            m_path += m_separator;
        if (!QFileInfo(m_path).isDir())
            m_path = m_programFolder;
    }
    const QString filter = m_filter.trimmed().isEmpty() ? QStringLiteral("*.*|*.*") : m_filter;

    QFileDialog dialog(m_owner, tr("Save"), m_path);
    useOwnDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    applyFilter(dialog, filter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    takeChosenFile(dialog);
    return true;
}

std::optional<QString> CCommonDialogs::BrowseForFolder(QWidget *owner, const QString &title)
{
    QFileDialog dialog(owner, title);
    useOwnDialog(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    if (chosen.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(chosen);
}

bool CCommonDialogs::ShowFolder()
{
    const std::optional<QString> folder = BrowseForFolder(m_owner, Title());
    if (!folder)
        return false;
    m_path = *folder;
    m_fileName.clear();
    m_fileTitle.clear();
    return true;
}

bool CCommonDialogs::ShowColor(bool fullOpen)
{
    // Qt's colour dialog always shows its custom part; fullOpen has nothing left to expand.
    Q_UNUSED(fullOpen);
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, Qt::black);
    QColorDialog dialog(fromColorRef(m_color), m_owner);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_color = toColorRef(dialog.selectedColor());
    return true;
}

bool CCommonDialogs::ShowFont()
{
    QFont initial(m_fontName);
    if (m_fontSize > 0)
        initial.setPointSize(m_fontSize);
    initial.setBold(m_fontBold);
    initial.setItalic(m_fontItalic);
    initial.setUnderline(m_fontUnderline);
    QFontDialog dialog(initial, m_owner);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QFont chosen = dialog.selectedFont();
    m_fontName = chosen.family();
    m_fontBold = chosen.bold();
    m_fontItalic = chosen.italic();
    m_fontSize = qint16(chosen.pointSizeF() > 0 ? int(chosen.pointSizeF()) : 0);
    return true;
}

bool CCommonDialogs::ShowPrinter()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, m_owner);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    return dialog.exec() == QDialog::Accepted;
}

bool CCommonDialogs::ShowPrinterProperties()
{
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (defaultPrinter.isNull())
        return false;
    QPrinter printer(defaultPrinter);
    QPageSetupDialog dialog(&printer, m_owner);
    return dialog.exec() == QDialog::Accepted;
}
