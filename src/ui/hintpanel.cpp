/*
 * A framed label that keeps its drawn rectangle but widens evenly on both sides when the label's
 * preferred width is larger; fit runs on construction, on setText and on each font change.
 */
#include "hintpanel.h"

#include <QEvent>
#include <QLabel>

#include <algorithm>

HintPanel::HintPanel(const QRect &drawn, QWidget *parent)
    : QFrame(parent)
    , m_drawn(drawn)
    , m_label(new QLabel(this))
{
    m_label->setObjectName(QStringLiteral("lblText"));
    m_label->setAlignment(Qt::AlignCenter);
    // The style sheet sets the font when the window is first shown; the text is measured again.
    m_label->installEventFilter(this);
    fit();
}

void HintPanel::setText(const QString &text)
{
    m_label->setText(text);
    fit();
}

bool HintPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_label && event->type() == QEvent::FontChange)
        fit();
    return QFrame::eventFilter(watched, event);
}

void HintPanel::fit()
{
    // E.g. drawn 200 wide at left 100 with a hint of 260: the width becomes 260, the left edge 70,
    // and the centre stays at 200.
    const int width = std::max(m_drawn.width(), m_label->sizeHint().width());
    QRect box = m_drawn;
    box.setWidth(width);
    box.moveLeft(m_drawn.left() - (width - m_drawn.width()) / 2);
    setGeometry(box);
    m_label->setGeometry(rect());
}
