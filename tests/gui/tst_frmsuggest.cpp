/*
 * Tests the feedback form frmSuggest: its checks on empty fields and its sends to LoopbackServer,
 * a local TCP server that reads just enough HTTP to record each request target and answer in one
 * of four ways. Form wraps a shown, active frmSuggest and finds its fields by object name. Tests
 * point the form at the server with setEndpoint, or for showModal with the environment variable it
 * reads when built. They then fill the three boxes, click Command3 and wait for replyFinished
 * before checking the status label and the recorded targets. Failure rows shorten the request
 * timeout so a silent server gives up quickly.
 */
#include "ui/frmsuggest.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

namespace {

// A loopback web server that records the request target of every GET it receives and answers it
// as told: a small page, an error status, a connection closed without a word, or nothing at all.
class LoopbackServer : public QObject {
public:
    // Page and ServerError send a full response and then close; Close drops the socket without a
    // reply; Silence reads the request and never answers.
    enum Answer { Page, ServerError, Close, Silence };

    explicit LoopbackServer(Answer answer)
        : answer(answer)
    {
        // Takes every pending connection per signal, since one newConnection signal may stand for
        // several.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // The socket is the context object, so this handler goes away with the socket.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Bytes can arrive in pieces, so they gather per socket until the blank line
                    // that ends the headers is seen.
                    m_buffers[socket] += socket->readAll();
                    if (!m_buffers[socket].contains("\r\n\r\n"))
                        return;
                    const QByteArray &head = m_buffers[socket];
                    // For "GET /suggest?name=Li HTTP/1.1" the second space-separated field is
                    // "/suggest?name=Li", still percent-encoded; value(1) gives an empty array if
                    // the line is short.
                    targets << head.left(head.indexOf("\r\n")).split(' ').value(1);
                    // Cleared so that any later request on the same socket starts from nothing.
                    m_buffers[socket].clear();
                    respond(socket);
                });
            }
        });
        // With no port given any free port is chosen; it is kept for endpoint() and reopen().
        m_server.listen(QHostAddress::LocalHost);
        m_port = m_server.serverPort();
    }

    QString endpoint() const
    {
        // Ends in "?name=" so the form's name value follows at once, as request() checks with
        // "/suggest?name=".
        return QStringLiteral("http://127.0.0.1:%1/suggest?name=").arg(m_port);
    }
    // Nothing listens on the port until reopen(): connections are refused.
    void shut() { m_server.close(); }
    // Binds the same port again so the endpoint already given to the form still works; returns
    // false if the port could not be taken.
    bool reopen() { return m_server.listen(QHostAddress::LocalHost, m_port); }

    // Public so a test can change the answer between two sends.
    Answer answer;
    // Targets in the order the requests arrived.
    QList<QByteArray> targets;

private:
    void respond(QTcpSocket *socket)
    {
        switch (answer) {
        case Page:
            // Content-Length 6 matches the six bytes of "thanks".
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                          "Content-Length: 6\r\nConnection: close\r\n\r\nthanks");
            socket->disconnectFromHost();
            break;
        case ServerError:
            // Content-Length 4 matches "oops", so the reply is complete but has status 500.
            socket->write("HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/html\r\n"
                          "Content-Length: 4\r\nConnection: close\r\n\r\noops");
            socket->disconnectFromHost();
            break;
        case Close:
            // abort closes at once and drops anything unwritten, so the client sees the connection
            // cut.
            socket->abort();
            break;
        case Silence:
            break;
        }
    }

    QTcpServer m_server;
    quint16 m_port = 0;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

struct Form {
    Form()
    {
        form.show();
        // Kept for the test to check, as controls() does.
        exposed = QTest::qWaitForWindowExposed(&form);
        // Makes the form active so focusWidget and Tab key clicks apply to it.
        QApplication::setActiveWindow(&form);
    }
    QLineEdit *box(const char *name) { return form.findChild<QLineEdit *>(name); }
    QLabel *status() { return form.findChild<QLabel *>("lblSending"); }
    void fill(const QString &name, const QString &email, const QString &comment)
    {
        box("txtName")->setText(name);
        box("txtEMail")->setText(email);
        box("txtComment")->setText(comment);
    }
    QPushButton *sendButton() { return form.findChild<QPushButton *>("Command3"); }
    void send() { QTest::mouseClick(sendButton(), Qt::LeftButton); }

    frmSuggest form;
    bool exposed = false;
};

} // namespace

class TestFrmSuggest : public QObject {
    Q_OBJECT

private slots:
    void controls();
    void endpointSetting();
    void missingField_data();
    void missingField();
    void request_data();
    void request();
    void failureIsShownAndRetried_data();
    void failureIsShownAndRetried();
    void secondClickSendsAgain();
    void closingWhileSending();
};

void TestFrmSuggest::controls()
{
    Form f;
    QVERIFY(f.exposed);
    QCOMPARE(f.form.windowTitle(), QStringLiteral("建议和意见"));
    QVERIFY(!f.status()->isVisible());
    // Each box's maximum length and tooltip; the comment box has an empty tooltip.
    const QList<std::tuple<const char *, int, QString>> boxes{
        {"txtName", 50, "Your Name"}, {"txtEMail", 100, "Email"}, {"txtComment", 256, ""}};
    for (const auto &[name, length, tip] : boxes) {
        QCOMPARE(f.box(name)->maxLength(), length);
        QCOMPARE(f.box(name)->toolTip(), tip);
    }
    QCOMPARE(f.form.findChild<QLabel *>("Label1")->text(), QStringLiteral("姓名："));
    QCOMPARE(f.form.findChild<QLabel *>("Label2")->text(), QStringLiteral("EMAIL："));
    QCOMPARE(f.form.findChild<QLabel *>("Label3")->text(), QStringLiteral("留言："));
    QCOMPARE(f.form.findChild<QPushButton *>("Command3")->text(), QStringLiteral("发送"));
    QCOMPARE(f.form.findChild<QPushButton *>("Command4")->text(), QStringLiteral("返回"));

    QStringList order;
    f.box("txtName")->setFocus();
    // Presses Tab for real and records the focused widget before each press, so five names cover
    // txtName through Command4.
    for (int i = 0; i < 5; ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order, (QStringList{"txtName", "txtEMail", "txtComment", "Command3", "Command4"}));
}

void TestFrmSuggest::endpointSetting()
{
    // Unset first so the default endpoint is read whatever the environment holds.
    qunsetenv("VELKARIN_FEEDBACK_URL");
    QVERIFY(frmSuggest::defaultEndpoint().startsWith("https://"));
    QVERIFY(frmSuggest::defaultEndpoint().endsWith("?name="));
    qputenv("VELKARIN_FEEDBACK_URL", "http://127.0.0.1:9/x?name=");
    // The form is built after the variable is set, and its endpoint is taken from it; nothing is
    // sent to port 9.
    QCOMPARE(frmSuggest().endpoint(), QStringLiteral("http://127.0.0.1:9/x?name="));
    // Unset again so later tests are not pointed at this address.
    qunsetenv("VELKARIN_FEEDBACK_URL");
}

void TestFrmSuggest::missingField_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    // Fields are checked as name, email, then comment; the first empty one gives the message and
    // takes the focus.
    QTest::newRow("all empty") << ""
                               << ""
                               << ""
                               << "您的姓名？"
                               << "txtName";
    QTest::newRow("name missing") << ""
                                  << "a@b"
                                  << "Good"
                                  << "您的姓名？"
                                  << "txtName";
    QTest::newRow("email missing") << "Li"
                                   << ""
                                   << "Good"
                                   << "您的Email？"
                                   << "txtEMail";
    QTest::newRow("comment missing") << "Li"
                                     << "abc"
                                     << ""
                                     << "您的意见？"
                                     << "txtComment";
    // A single space counts as filled, so values are not trimmed before the check.
    QTest::newRow("blanks count as filled") << " "
                                            << " "
                                            << ""
                                            << "您的意见？"
                                            << "txtComment";
}

void TestFrmSuggest::missingField()
{
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, comment);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    Form f;
    f.fill(name, email, comment);
    f.send();
    QVERIFY(f.status()->isVisible());
    QCOMPARE(f.status()->text(), message);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
}

void TestFrmSuggest::request_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("comment");

    QTest::newRow("plain") << "Li"
                           << "abc"
                           << "Good";
    QTest::newRow("blank name") << " "
                                << "x@y.z"
                                << "ok";
    // Values hold &, =, # and ?, which would break the query unless encoded.
    QTest::newRow("delimiters") << "A&B=C"
                                << "a#b@c.d"
                                << "x&age=1#frag ?q=2";
    // Leading and trailing spaces, plus and percent signs must all come back unchanged.
    QTest::newRow("spaces and signs") << "  Ann Lee "
                                      << "a+b@c.d"
                                      << "50% off + more / less";
    QTest::newRow("chinese") << "张三"
                             << "张@例子.中国"
                             << "很好用，谢谢！(MP4)";
}

void TestFrmSuggest::request()
{
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, comment);

    LoopbackServer server(LoopbackServer::Page);
    Form f;
    f.form.setEndpoint(server.endpoint());
    QSignalSpy finished(&f.form, &frmSuggest::replyFinished);
    f.fill(name, email, comment);
    f.send();
    // The status changes as soon as the click is handled, before any reply.
    QCOMPARE(f.status()->text(), QStringLiteral("正在发送..."));
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(f.status()->text(), QStringLiteral("完毕."));

    QCOMPARE(server.targets.size(), 1);
    const QByteArray target = server.targets.first();
    QVERIFY2(target.startsWith("/suggest?name="), target);
    // The raw query keeps the three parameters, in order, however the values read.
    const QList<QByteArray> pairs = target.mid(target.indexOf('?') + 1).split('&');
    QCOMPARE(pairs.size(), 3);
    QStringList keys, values;
    for (const QByteArray &pair : pairs) {
        keys << QString::fromLatin1(pair.left(pair.indexOf('=')));
        values << QUrl::fromPercentEncoding(pair.mid(pair.indexOf('=') + 1));
    }
    // The email is sent under the key "age", and the comment is sent with the prefix "(MP4)".
    QCOMPARE(keys, (QStringList{"name", "age", "comment"}));
    // fromPercentEncoding does not turn '+' into a space, so these values match only if spaces
    // were sent as %20 and a literal '+' came back as '+'.
    QCOMPARE(values, (QStringList{name, email, "(MP4)" + comment}));
}

// A request that fails says so with its reason, and gives the button back with the text kept:
// the next click sends the same text again.
void TestFrmSuggest::failureIsShownAndRetried_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("reason"); // empty: the network error's own words

    QTest::newRow("HTTP 500") << int(LoopbackServer::ServerError) << false << "HTTP 500";
    QTest::newRow("connection closed") << int(LoopbackServer::Close) << false << "";
    // The server answers with a page but is shut before the send, so the connection is refused.
    QTest::newRow("connection refused") << int(LoopbackServer::Page) << true << "";
    // The server never answers; after the shortened timeout the form shows this reason.
    QTest::newRow("no answer") << int(LoopbackServer::Silence) << false << "服务器没有回应";
}

void TestFrmSuggest::failureIsShownAndRetried()
{
    QFETCH(int, answer);
    QFETCH(bool, refused);
    QFETCH(QString, reason);

    // The default stays 30 seconds; the test sets its own shorter timeout.
    QCOMPARE(frmSuggest::DefaultRequestTimeoutMs, 30000);
    LoopbackServer server{LoopbackServer::Answer(answer)};
    if (refused)
        server.shut();
    Form f;
    f.form.setEndpoint(server.endpoint());
    // 300 ms lets the silent row fail well inside the five seconds QTRY_COMPARE waits by default.
    f.form.setRequestTimeout(300);
    QSignalSpy finished(&f.form, &frmSuggest::replyFinished);
    f.fill("Li", "abc", "Good & more");
    f.send();
    QCOMPARE(f.status()->text(), QStringLiteral("正在发送..."));
    QVERIFY(!f.sendButton()->isEnabled()); // one request at a time
    QTRY_COMPARE(finished.count(), 1);

    const QString shown = f.status()->text();
    const QString prefix = QStringLiteral("发送失败：");
    // A failure shows the prefix followed by a non-empty reason; rows with an empty reason check
    // only that.
    QVERIFY2(shown.startsWith(prefix) && shown.size() > prefix.size(), qPrintable(shown));
    if (!reason.isEmpty())
        QCOMPARE(shown.mid(prefix.size()), reason);
    QVERIFY(f.sendButton()->isEnabled());
    QCOMPARE(f.box("txtName")->text(), QStringLiteral("Li"));
    QCOMPARE(f.box("txtEMail")->text(), QStringLiteral("abc"));
    QCOMPARE(f.box("txtComment")->text(), QStringLiteral("Good & more"));

    // The server is mended: the same click now succeeds, with the same text.
    if (refused)
        QVERIFY(server.reopen());
    server.answer = LoopbackServer::Page;
    // Counted first because failed sends that reached the server already recorded a target, while
    // a refused one recorded none.
    const qsizetype before = server.targets.size();
    f.send();
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(f.status()->text(), QStringLiteral("完毕."));
    QCOMPARE(server.targets.size(), before + 1);
    // In the raw target the space is sent as %20 and the & as %26, while "(MP4)" is left literal.
    QVERIFY(server.targets.last().endsWith("comment=(MP4)Good%20%26%20more"));
}

void TestFrmSuggest::secondClickSendsAgain()
{
    LoopbackServer server(LoopbackServer::Page);
    Form f;
    f.form.setEndpoint(server.endpoint());
    QSignalSpy finished(&f.form, &frmSuggest::replyFinished);
    f.fill("Li", "abc", "Good");
    f.send();
    QTRY_COMPARE(finished.count(), 1);
    // A new comment after a finished send must go out as a second request.
    f.box("txtComment")->setText("Again");
    f.send();
    QCOMPARE(f.status()->text(), QStringLiteral("正在发送..."));
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(server.targets.size(), 2);
    QVERIFY(server.targets.at(1).endsWith("comment=(MP4)Again"));
}

void TestFrmSuggest::closingWhileSending()
{
    // A silent server keeps the request open while the form is closed.
    LoopbackServer server(LoopbackServer::Silence);
    QWidget owner;
    owner.show();
    // Set before showModal because the form reads the endpoint when it is built; unset right
    // after.
    qputenv("VELKARIN_FEEDBACK_URL", server.endpoint().toUtf8());
    QPointer<frmSuggest> form = frmSuggest::showModal(&owner);
    qunsetenv("VELKARIN_FEEDBACK_URL");
    QVERIFY(form->isModal());
    QSignalSpy finished(form.data(), &frmSuggest::replyFinished);
    form->findChild<QLineEdit *>("txtName")->setText("Li");
    form->findChild<QLineEdit *>("txtEMail")->setText("abc");
    form->findChild<QLineEdit *>("txtComment")->setText("Good");
    QTest::mouseClick(form->findChild<QPushButton *>("Command3"), Qt::LeftButton);
    // Waits until the server has the request, so the close happens in the middle of a send.
    QTRY_COMPARE(server.targets.size(), 1);
    QCOMPARE(form->findChild<QLabel *>("lblSending")->text(), QStringLiteral("正在发送..."));

    QTest::mouseClick(form->findChild<QPushButton *>("Command4"), Qt::LeftButton);
    // Command4 closes the modal form, which is then deleted.
    QTRY_VERIFY(form.isNull());
    // Closing with a request still open emits no replyFinished.
    QCOMPARE(finished.count(), 0);
}

QTEST_MAIN(TestFrmSuggest)
#include "tst_frmsuggest.moc"
