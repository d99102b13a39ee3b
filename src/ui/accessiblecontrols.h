#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class QAbstractButton;
class QWidget;

// What a screen reader says of a control.
struct AccessibleControl {
    QWidget *widget;
    QString name;
    QString description;
};

// A keyboard shortcut of a button; without a command it clicks the button.
struct ButtonShortcut {
    QAbstractButton *button;
    QList<QKeySequence> keys;
    std::function<void()> command;
};

// Names and describes each control, makes a label-like control a button for the keyboard, and
// makes the label called after a box (objectName + "Label") its buddy.
void DescribeControls(QWidget &window, const QList<AccessibleControl> &controls);
// Tab goes from each widget to the next.
void ChainTabs(const QList<QWidget *> &chain);
// A shortcut works while its button does, and its button's tooltip names it.
void BindShortcuts(QWidget &window, const QList<ButtonShortcut> &shortcuts);
