#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class FolderBrowser;
class QDialog;
class QFileDialog;
class QWidget;

// The standard dialogs behind one set of properties. Each Show* copies the properties into the
// dialog, shows it window-modal over the owner and returns at once; when the user confirms, the
// answer is copied back into the properties before closed() tells it. On cancel nothing changes.
// Text properties read up to their first NUL, as they always have.
class CCommonDialogs : public QObject {
    Q_OBJECT

public:
    enum class Dialog { Open, Save, Folder, Color, Font, Printer, PrinterProperties };
    Q_ENUM(Dialog)

    // The program folder is where ShowSave starts when Path names no folder.
    explicit CCommonDialogs(const QString &programFolder, QChar separator,
                            QObject *parent = nullptr);

    void Init(QWidget *owner) { m_owner = owner; }
    QWidget *owner() const { return m_owner; }

    QString FileTitle() const { return upToNul(m_fileTitle); }
    void setFileTitle(const QString &value) { m_fileTitle = value; }
    QString Path() const { return upToNul(m_path); }
    void setPath(const QString &value) { m_path = value; }
    QString Filter() const { return m_filter; }
    void setFilter(const QString &value) { m_filter = value; }
    QString FileName() const { return upToNul(m_fileName); }
    void setFileName(const QString &value) { m_fileName = value; }
    // With MultiSelect, ShowOpen takes several files; FileNames lists them all, FileName is the
    // first.
    bool MultiSelect() const { return m_multiSelect; }
    void setMultiSelect(bool value) { m_multiSelect = value; }
    QStringList FileNames() const { return m_fileNames; }
    quint32 Color() const { return m_color; } // 0x00BBGGRR
    void setColor(quint32 value) { m_color = value; }
    QString Title() const { return upToNul(m_title); }
    void setTitle(const QString &value) { m_title = value; }
    QString DefExt() const { return m_defExt; }
    void setDefExt(const QString &value) { m_defExt = value; }
    QString FontName() const { return m_fontName; }
    void setFontName(const QString &value) { m_fontName = value; }
    qint16 FontSize() const { return m_fontSize; }
    void setFontSize(qint16 value) { m_fontSize = value; }
    bool FontBold() const { return m_fontBold; }
    void setFontBold(bool value) { m_fontBold = value; }
    bool FontItalic() const { return m_fontItalic; }
    void setFontItalic(bool value) { m_fontItalic = value; }
    bool FontUnderline() const { return m_fontUnderline; }
    void setFontUnderline(bool value) { m_fontUnderline = value; }

    // A dialog that cannot be shown (ShowOpen with an overlong FileName, ShowPrinterProperties
    // without a printer) is closed unconfirmed before the call returns.
    void ShowOpen();
    void ShowSave();
    void ShowFolder();
    void ShowColor(bool fullOpen);
    void ShowFont();
    void ShowPrinter();
    void ShowPrinterProperties();

    // "desc|pattern|desc|pattern" as Qt name filters "desc (pattern)"; off Windows "*.*" becomes
    // "*", so that names without an extension are listed too.
    static QStringList NameFilters(const QString &filter);
    // True when every description ends in its pattern in parentheses, as "所有格式文件(*.*)" does.
    static bool DescriptionsShowPatterns(const QString &filter);

    // A file name longer than this makes ShowOpen fail before any dialog is shown.
    static constexpr int MaxFileNameLength = 260;

signals:
    // Every Show* ends here, once. Confirmed: the properties hold the answer. Not confirmed
    // (cancelled, or not shown): they are as they were, apart from the Path ShowSave normalises.
    void closed(CCommonDialogs::Dialog dialog, bool confirmed);

private:
    static QString upToNul(const QString &text) { return text.left(text.indexOf(QChar(0))); }
    // Opens it, and emits closed() for `kind` when the user answers: confirmed when the dialog
    // was accepted and takeAnswer, which copies the answer back, agrees.
    template<typename Answer> void openDialog(QDialog *dialog, Dialog kind, Answer takeAnswer);
    QFileDialog *fileDialog(const QString &title, const QString &folder, const QString &filter);
    bool takeChosenFile(const QFileDialog &dialog);
    static void applyFilter(QFileDialog &dialog, const QString &filter);

    QString m_programFolder;
    QChar m_separator;
    QString m_fileTitle;
    QString m_path;
    QString m_filter;
    QString m_fileName;
    QStringList m_fileNames;
    bool m_multiSelect = false;
    quint32 m_color = 0;
    QString m_title;
    QPointer<QWidget> m_owner;
    QString m_defExt;
    QString m_fontName;
    qint16 m_fontSize = 0;
    bool m_fontBold = false;
    bool m_fontItalic = false;
    bool m_fontUnderline = false;
    FolderBrowser *m_folderBrowser;
};
