/*
 * Turns a QLabel into a button that the keyboard and assistive technology can reach. A property
 * marks the label, an accessibility factory gives marked labels a button interface, and a filter
 * object runs the action. An accessible press is sent as a Space key press, so it reaches the same
 * filter as a typed Space.
 */
#include "labelbutton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {

// Dynamic property set by MakeLabelButton; the factory checks it, so unmarked labels keep their
// usual interface.
const char *const LabelButtonProperty = "velkarinLabelButton";

class LabelButtonAccessible : public QAccessibleWidget {
public:
    explicit LabelButtonAccessible(QWidget *label)
        : QAccessibleWidget(label, QAccessible::Button)
    {
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName != pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        // Only a key press is sent, with no release, and a press is all LabelPress reacts to.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(widget(), &press);
    }
};

class LabelPress : public QObject {
public:
    // Parented to the label, so the filter object and its action are deleted along with it.
    LabelPress(QLabel *label, std::function<void()> action)
        : QObject(label)
        , m_action(std::move(action))
    {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool clicked = event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        const int key
            = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event)->key() : 0;
        const bool keyed = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
        if ((clicked || keyed) && static_cast<QWidget *>(watched)->isEnabled())
            m_action();
        // Enter, Return and Space are swallowed even on a disabled label; a click is passed on, so
        // the label still sees it.
        return keyed;
    }

private:
    std::function<void()> m_action;
};

QAccessibleInterface *labelButtonFactory(const QString &, QObject *object)
{
    auto *label = qobject_cast<QLabel *>(object);
    if (label && label->property(LabelButtonProperty).toBool())
        return new LabelButtonAccessible(label);
    return nullptr;
}

} // namespace

void MakeLabelButton(QLabel *label)
{
    // The static initialiser installs the factory once per process, however many labels are made.
    static const bool installed = [] {
        QAccessible::installFactory(labelButtonFactory);
        return true;
    }();
    Q_UNUSED(installed);
    label->setProperty(LabelButtonProperty, true);
    label->setFocusPolicy(Qt::StrongFocus);
    // A label's interface made before (by a change of its text while assistive technology
    // listens) would stay a text's: it gives way to the button's.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(label);
        made && made->role() != QAccessible::Button)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void OnLabelPressed(QLabel *label, std::function<void()> action)
{
    new LabelPress(label, std::move(action));
}
