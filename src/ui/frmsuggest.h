#pragma once

#include <QDialog>
#include <QPointer>
#include <QUrl>

class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;

// The feedback form: sends a name, an e-mail address and a comment to our feedback endpoint as
// one GET request and says whether it arrived: "完毕." for a success, the reason for a failure
// (an error status, a broken connection, no answer). Nothing is stored locally.
class frmSuggest : public QDialog {
    Q_OBJECT

public:
    explicit frmSuggest(QWidget *parent = nullptr);
    ~frmSuggest() override;

    // Opens a new form modally over parent without blocking the caller; it deletes itself when
    // closed.
    static frmSuggest *showModal(QWidget *parent);

    // The address the values are appended to, ending where the name begins. VELKARIN_FEEDBACK_URL
    // overrides the built-in one.
    static QString defaultEndpoint();
    void setEndpoint(const QString &endpoint);
    QString endpoint() const { return m_endpoint; }

    // A request that transfers nothing for this long is given up as failed.
    static constexpr int DefaultRequestTimeoutMs = 30000;
    void setRequestTimeout(int milliseconds) { m_requestTimeoutMs = milliseconds; }

    // The request address: each typed value percent-encoded, so no typed character can change
    // which parameter it lands in.
    static QUrl requestUrl(const QString &endpoint, const QString &name, const QString &email,
                           const QString &comment);

    void done(int result) override;

signals:
    // The answer to a request has arrived (or the request failed or timed out); the status line
    // says which.
    void replyFinished();

private:
    // A short reason for a failed request: the HTTP status, or the network error.
    static QString failureReason(const QNetworkReply &reply);
    void Command3_Click();
    void abandonRequest();
    void showStatus(const QString &text);

    QString m_endpoint;
    int m_requestTimeoutMs = DefaultRequestTimeoutMs;
    QLabel *m_label1;
    QLineEdit *m_txtName;
    QLabel *m_label2;
    QLineEdit *m_txtEMail;
    QLabel *m_label3;
    QLineEdit *m_txtComment;
    QLabel *m_lblSending;
    QPushButton *m_command3;
    QPushButton *m_command4;
    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
};
