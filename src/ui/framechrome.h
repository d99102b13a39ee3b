#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QLabel;
class QWidget;

// The frame behaviour of a skinned window. On the main window it lights the frame images imgHelp,
// imgMin and imgExit (from their hidden twins imgHelpLight, imgMinLight, imgExitLight) and makes
// lblFeed bold under the pointer, blanks them all when the pointer crosses the background, and
// shows the link pointer over them and lblWeb. On every window it is installed on, dragging the
// background moves the window. Controls that a window lacks are simply left out.
class FrameChrome : public QObject {
    Q_OBJECT

public:
    // Installs itself on the window and the window's current controls; owned by the window.
    explicit FrameChrome(QWidget *window);

    // Help and minimise blank their own image after acting.
    void blankAfterAction(QLabel *image);

    // The pointer is over a frame image: it shows its twin's lit picture.
    void pointerOverImage(QLabel *image);
    // The pointer is over lblFeed.
    void pointerOverFeed();
    // The pointer is over the background: all three images blank, lblFeed back to normal.
    void pointerOverBackground();

signals:
    // The window is being moved by a drag on its background.
    void dragStarted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Zone { Background, Image, Feed, Other };

    void watch(QWidget *widget);
    bool isBackground(const QWidget *widget) const;
    Zone zoneAt(const QPoint &globalPos, QLabel **image) const;
    void dragTo(const QPoint &globalPos);

    QWidget *m_window;
    QPointer<QLabel> m_images[3];
    QPointer<QLabel> m_twins[3];
    QPointer<QLabel> m_feed;
    bool m_dragArmed = false;
    bool m_dragging = false;
    bool m_systemMove = false;
    QPoint m_pressGlobal;
    QPoint m_pressWindowPos;
};
