/*
 * Builds the feedback form, checks that each box has text, and sends the three values as one GET
 * request built by requestUrl. The reply's finished handler writes the outcome to the status line
 * and turns the send button back on. Only one reply is tracked, in m_reply. abandonRequest aborts
 * it and cuts its connection; both done and the destructor call it, so a closed or deleted form
 * never gets a late answer.
 */
#include "frmsuggest.h"

#include "ui/framechrome.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Used when the environment variable read in defaultEndpoint is unset or empty; the name value is
// appended directly after its final "=".
const char builtInEndpoint[] = "https://feedback.velkarin.example.org/suggest?name=";

QLineEdit *makeBox(const char *name, int maxLength, const QString &tooltip, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(maxLength);
    box->setToolTip(tooltip);
    return box;
}

QLabel *makeLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

frmSuggest::frmSuggest(QWidget *parent)
    : QDialog(parent)
    , m_endpoint(defaultEndpoint())
    , m_label1(makeLabel("Label1", tr("姓名："), this))
    , m_txtName(makeBox("txtName", 50, tr("Your Name"), this))
    , m_label2(makeLabel("Label2", tr("EMAIL："), this))
    , m_txtEMail(makeBox("txtEMail", 100, tr("Email"), this))
    , m_label3(makeLabel("Label3", tr("留言："), this))
    , m_txtComment(makeBox("txtComment", 256, QString(), this))
    , m_lblSending(makeLabel("lblSending", QString(), this))
    , m_command3(new QPushButton(tr("发送"), this))
    , m_command4(new QPushButton(tr("返回"), this))
    , m_network(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("frmSuggest"));
    setWindowTitle(tr("建议和意见"));
    setModal(true);
    setFont(QFont(QStringLiteral("Tahoma"), 9));
    m_command3->setObjectName(QStringLiteral("Command3"));
    m_command4->setObjectName(QStringLiteral("Command4"));

    // The status line is bold white on a dark strip, whatever the application's style sheet.
    m_lblSending->setStyleSheet(QStringLiteral(
        "color: #ffffff; font-weight: bold; background-color: #2f4858; border-radius: 3px;"
        " padding: 2px 6px;"));
    // A failure's reason may be longer than the strip beside the buttons.
    m_lblSending->setWordWrap(true);
    // Hidden until the first showStatus call, so an idle form shows no empty strip.
    m_lblSending->hide();

    auto *fields = new QGridLayout;
    fields->addWidget(m_label1, 0, 0);
    fields->addWidget(m_txtName, 0, 1);
    fields->addWidget(m_label2, 1, 0);
    fields->addWidget(m_txtEMail, 1, 1);
    fields->addWidget(m_label3, 2, 0);
    fields->addWidget(m_txtComment, 2, 1);
    fields->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_lblSending);
    buttons->addStretch(1);
    buttons->addWidget(m_command3);
    buttons->addWidget(m_command4);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->setSpacing(14);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setFixedSize(420, 170);

    setTabOrder(m_txtName, m_txtEMail);
    setTabOrder(m_txtEMail, m_txtComment);
    setTabOrder(m_txtComment, m_command3);
    setTabOrder(m_command3, m_command4);
    m_txtName->setFocus();

    connect(m_command3, &QPushButton::clicked, this, &frmSuggest::Command3_Click);
    connect(m_command4, &QPushButton::clicked, this, &QDialog::reject);

    new FrameChrome(this);
}

frmSuggest::~frmSuggest()
{
    // Covers deletion without done, so a reply still running cannot call back into a destroyed
    // form.
    abandonRequest();
}

frmSuggest *frmSuggest::showModal(QWidget *parent)
{
    // open() returns at once and makes the form window-modal; WA_DeleteOnClose frees it once it is
    // closed, so the returned pointer must not be kept past that.
    auto *form = new frmSuggest(parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->open();
    return form;
}

QString frmSuggest::defaultEndpoint()
{
    const QString fromEnvironment = qEnvironmentVariable("VELKARIN_FEEDBACK_URL");
    return fromEnvironment.isEmpty() ? QString::fromLatin1(builtInEndpoint) : fromEnvironment;
}

void frmSuggest::setEndpoint(const QString &endpoint)
{
    m_endpoint = endpoint;
}

QUrl frmSuggest::requestUrl(const QString &endpoint, const QString &name, const QString &email,
                            const QString &comment)
{
    // Only the typed values are percent-encoded; the endpoint goes in as its UTF-8 bytes, so it
    // must already be an encoded prefix ending just before the name. Example: the name "a&b" is
    // appended as "a%26b".
    const QByteArray encoded = endpoint.toUtf8() + QUrl::toPercentEncoding(name) + "&age="
        + QUrl::toPercentEncoding(email) + "&comment=(MP4)" + QUrl::toPercentEncoding(comment);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

QString frmSuggest::failureReason(const QNetworkReply &reply)
{
    // An HTTP status of 400 or more comes first: a 404 gives "HTTP 404". Without such a status,
    // the cancel caused by the timeout gets its own text, and anything else falls back to Qt's
    // error string.
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() >= 400)
        return QStringLiteral("HTTP %1").arg(status.toInt());
    // The transfer timeout aborts the request, which Qt words as a cancel.
    if (reply.error() == QNetworkReply::OperationCanceledError)
        return tr("服务器没有回应");
    return reply.errorString();
}

void frmSuggest::showStatus(const QString &text)
{
    m_lblSending->setText(text);
    m_lblSending->show();
}

void frmSuggest::Command3_Click()
{
    // Blanks count as filled: only a box without any character is missing.
    if (m_txtName->text().isEmpty()) {
        showStatus(tr("您的姓名？"));
        m_txtName->setFocus();
        return;
    }
    if (m_txtEMail->text().isEmpty()) {
        showStatus(tr("您的Email？"));
        m_txtEMail->setFocus();
        return;
    }
    if (m_txtComment->text().isEmpty()) {
        showStatus(tr("您的意见？"));
        m_txtComment->setFocus();
        return;
    }

    // One request at a time: the button comes back with the answer, to send again or retry.
    m_command3->setEnabled(false);
    showStatus(tr("正在发送..."));
    // The request uses the box text as it is now. The timeout is read at each send, so
    // setRequestTimeout applies to the next request and not to one already running.
    QNetworkRequest request(
        requestUrl(m_endpoint, m_txtName->text(), m_txtEMail->text(), m_txtComment->text()));
    // A server that accepts and never answers must not leave "正在发送..." standing for ever.
    request.setTransferTimeout(m_requestTimeoutMs);
    m_reply = m_network->get(request);
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // Scheduled first, so the reply is freed on every path, including the early return.
        reply->deleteLater();
        // A reply that is no longer m_reply has been replaced or abandoned; it must not touch the
        // button or the status line.
        if (m_reply != reply)
            return;
        m_reply = nullptr;
        m_command3->setEnabled(true);
        // The typed text stays, so a failed send is one click from another try.
        if (reply->error() == QNetworkReply::NoError)
            showStatus(tr("完毕."));
        else
            showStatus(tr("发送失败：%1").arg(failureReason(*reply)));
        emit replyFinished();
    });
}

void frmSuggest::abandonRequest()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    // Cleared and disconnected before abort, because abort can emit finished at once, and the
    // handler must not then report a failure or turn the button back on.
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void frmSuggest::done(int result)
{
    // Abandoned before the base class closes the form, so accept, reject and Escape all drop a
    // pending send.
    abandonRequest();
    QDialog::done(result);
}
