/*
 * Runs the velkarin program once per data row with LANG set to a Chinese or an English locale,
 * then checks the exit status and that given fragments appear on stdout or stderr. messages_data
 * describes each case as a locale, the arguments, an exit code and prefixed fragments. messages
 * creates the temporary files the arguments point at and removes the locale variables that would
 * outrank LANG. It then starts the program and looks for each fragment in the stream its prefix
 * names. The "no work folder" rows are recognised by their data tag alone.
 */
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The command line speaks the desktop's language, as the window does, and --lang overrides it:
// usage errors (also those found before --lang is read), the help, the batch's lines and the
// reasons a batch cannot start. Option names, paths and exit statuses stay as they are.
class tst_CliLanguage : public QObject {
    Q_OBJECT

private slots:
    // Runs before every data row: if the temporary folder is invalid, every path built below
    // points nowhere, so the row fails at once.
    void init() { QVERIFY(m_dir.isValid()); }
    void messages_data();
    void messages();

private:
    QTemporaryDir m_dir;
};

void tst_CliLanguage::messages_data()
{
    QTest::addColumn<QString>("lang"); // LANG of the desktop
    // The folder's path is only known at run time, so messages replaces each "@" in every
    // argument, and "@/a.flv" becomes the empty clip it creates there.
    QTest::addColumn<QStringList>("arguments"); // "@" stands for the temporary folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines"); // "out:" or "err:" and a text that stands in it

    const QString zh = "zh_CN.UTF-8";
    const QString en = "en_US.UTF-8";
    // A batch over a real but empty input, with a home folder that holds no encoder: its only
    // conversion fails and the run ends with status 1.
    const QStringList batch{"--home", "@/home", "--batch", "@/a.flv"};

    QTest::newRow("usage error, zh")
        << zh << QStringList{"--dry-run", "--format", "wmv", "a.flv"} << 2
        << QStringList{QStringLiteral("err:velkarin: 未知格式 wmv\n"),
                       QStringLiteral("err:\n用法：velkarin [")};
    QTest::newRow("usage error, en")
        << en << QStringList{"--dry-run", "--format", "wmv", "a.flv"} << 2
        << QStringList{"err:velkarin: unknown format wmv\n", "err:\nusage: velkarin ["};
    // The unknown option comes before --lang en, yet the English message is expected: an error
    // found early must still follow a later --lang.
    QTest::newRow("error before --lang, --lang en on zh")
        << zh << QStringList{"--speed", "--lang", "en"} << 2
        << QStringList{"err:velkarin: unknown option --speed\n", "err:\nusage: velkarin ["};
    QTest::newRow("--lang=zh on en") << en << QStringList{"--lang=zh", "--batch"} << 2
                                     << QStringList{QStringLiteral("err:velkarin: 没有输入文件\n")};
    QTest::newRow("value range, zh")
        << zh << QStringList{"--dry-run", "--fps", "90", "a.flv"} << 2
        << QStringList{QStringLiteral("err:velkarin: --fps 90 超出范围：帧率应为 1 到 60 帧/秒\n")};
    QTest::newRow("help, zh") << zh << QStringList{"--help"} << 0
                              << QStringList{QStringLiteral("out:用法：velkarin ["),
                                             QStringLiteral("out:\n选项：\n  --batch "),
                                             QStringLiteral("out:\n退出状态：")};
    QTest::newRow("help, en") << en << QStringList{"--help"} << 0
                              << QStringList{"out:usage: velkarin [", "out:\noptions:\n  --batch ",
                                             "out:\nexit status:"};
    QTest::newRow("version, zh") << zh << QStringList{"--version"} << 0
                                 << QStringList{"out:Velkarin 9.8.0\n"};
    // No encoder in the program folder: the file fails, the summary says so.
    QTest::newRow("batch lines, zh")
        << zh << batch << 1
        << QStringList{QStringLiteral("err:[1/1] a.flv：第 1 步，conv\n"),
                       QStringLiteral("err:已转换 0 个文件（共 1 个），输出到 "),
                       QStringLiteral("err:\n以下文件未能转换：\n\n")};
    QTest::newRow("batch lines, en")
        << en << batch << 1
        << QStringList{"err:[1/1] a.flv: stage 1, conv\n", "err:Converted 0 of 1 files into ",
                       "err:\nThese files could not be converted:\n\n"};
    // A file stands where the work folder's parent should be.
    QTest::newRow("no work folder, zh")
        << zh << QStringList{"--batch", "--lang", "zh", "@/a.flv"} << 1
        << QStringList{QStringLiteral("err:velkarin: 无法创建工作目录 ")};
    // The program's own message follows --lang en even though LANG is Chinese; this row also gets
    // the work folder below the blocking file.
    QTest::newRow("no work folder, --lang en on zh")
        << zh << QStringList{"--batch", "--lang", "en", "@/a.flv"} << 1
        << QStringList{"err:velkarin: cannot create the work folder "};
    // Command lines are not translated; after "@" is replaced, "/home/data/coder" matches as the
    // tail of the temporary folder's "home/data/coder" path.
    QTest::newRow("dry run, zh: the command lines as they are")
        << zh << QStringList{"--home", "@/home", "--dry-run", "--format", "mp3", "@/a.flv"} << 0
        << QStringList{"out:/home/data/coder -i \"", "out: -y -vn -ar 48000 -ab 320k -ac 2 \""};
}

void tst_CliLanguage::messages()
{
    QFETCH(QString, lang);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);

    QVERIFY(QDir().mkpath(m_dir.filePath("home")));
    QFile clip(m_dir.filePath("a.flv"));
    QVERIFY(clip.open(QIODevice::WriteOnly));
    // An empty plain file: for the "no work folder" rows VELKARIN_WORK_DIR points at file/work,
    // and no folder can be created below a file.
    QFile blocker(m_dir.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    for (QString &argument : arguments)
        argument.replace('@', m_dir.path());

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These variables take precedence over LANG in the usual locale lookup, so they are dropped
    // from the inherited environment to let the row's LANG decide.
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env.remove(name);
    env.insert("LANG", lang);
    const bool noWorkFolder = QString(QTest::currentDataTag()).startsWith("no work folder");
    env.insert("VELKARIN_WORK_DIR", m_dir.filePath(noWorkFolder ? "file/work" : "work"));
    process.setProcessEnvironment(env);
    process.start(VELKARIN_BUILD_DIR "/velkarin", arguments);
    QVERIFY(process.waitForFinished(60000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // Both streams together, printed whenever a fragment is missing, so the failure shows
    // everything the program wrote.
    const QString shown = "stdout:\n" + out + "\nstderr:\n" + err;
    QCOMPARE(process.exitCode(), exitCode);
    for (const QString &line : lines) {
        // mid(4) drops the four-character prefix; the match is by substring, so "err:\nusage:
        // velkarin [" only asks for a newline followed by the usage somewhere in stderr.
        const QString &stream = line.startsWith("out:") ? out : err;
        QVERIFY2(stream.contains(line.mid(4)), qPrintable(line + "\n" + shown));
    }
}

QTEST_MAIN(tst_CliLanguage)
#include "tst_clilanguage.moc"
