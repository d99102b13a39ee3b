#pragma once

#include <QFrame>
#include <QRect>

class QLabel;

// The hint laid over the empty file list: one line of text in a small box. The box keeps the
// place and size it was drawn with while its text fits; a wider text (a translation, the search
// text) widens it about the same centre, so no text is ever cut.
class HintPanel : public QFrame {
    Q_OBJECT

public:
    HintPanel(const QRect &drawn, QWidget *parent);

    QLabel *label() const { return m_label; }
    void setText(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit();

    QRect m_drawn;
    QLabel *m_label;
};
