/*
 * Gives the window's controls what screen readers and the keyboard need: names, descriptions and
 * label buddies, a fixed Tab order, and shortcuts that press buttons. The three functions share no
 * state and may be called in any order, each working only from the list it is given.
 */
#include "accessiblecontrols.h"

#include "ui/labelbutton.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>

void DescribeControls(QWidget &window, const QList<AccessibleControl> &controls)
{
    for (const AccessibleControl &control : controls) {
        if (auto *label = qobject_cast<QLabel *>(control.widget))
            MakeLabelButton(label);
        control.widget->setAccessibleName(control.name);
        // The buddy label is found by name, so "cmbAfterBatch" pairs with the label called
        // "cmbAfterBatchLabel" wherever that label was made.
        control.widget->setAccessibleDescription(control.description);
        // Boxes are named by their labels where the name of a box is its value (Linux).
        if (auto *label
            = window.findChild<QLabel *>(control.widget->objectName() + QStringLiteral("Label")))
            label->setBuddy(control.widget);
        // The editable boxes' text fields are what the focus lands in.
        if (auto *box = qobject_cast<QComboBox *>(control.widget); box && box->lineEdit())
            box->lineEdit()->setAccessibleName(control.name);
    }
}

void ChainTabs(const QList<QWidget *> &chain)
{
    // Links each neighbouring pair, so a chain A, B, C gives A to B and B to C; a list of fewer
    // than two widgets sets nothing.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

void BindShortcuts(QWidget &window, const QList<ButtonShortcut> &shortcuts)
{
    for (const ButtonShortcut &shortcut : shortcuts) {
        for (const QKeySequence &keys : shortcut.keys) {
            auto *key = new QShortcut(keys, &window);
            // The button is the connection's context, so the shortcut stops acting once the button
            // is destroyed; a disabled button ignores the key just as it ignores a click.
            QObject::connect(key, &QShortcut::activated, shortcut.button,
                             [button = shortcut.button, command = shortcut.command] {
                                 if (!button->isEnabled())
                                     return;
                                 if (command)
                                     command();
                                 else
                                     button->click();
                             });
        }
        // Only the first sequence is named, in portable form, so keys F5 and Ctrl+R add " (F5)" to
        // the tooltip.
        const QString keys = shortcut.keys.constFirst().toString(QKeySequence::PortableText);
        shortcut.button->setToolTip(shortcut.button->toolTip() + QStringLiteral(" (%1)").arg(keys));
    }
}
