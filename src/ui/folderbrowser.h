#pragma once

#include <QObject>
#include <QString>

class QWidget;

// The folder browser, shown without waiting: each open() ends in chosen() or cancelled() when
// the user answers. It keeps nothing between two browses.
class FolderBrowser : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Window-modal over the owner; returns at once.
    void open(QWidget *owner, const QString &title);

signals:
    void chosen(const QString &folder); // with the platform's separators
    void cancelled();
};
