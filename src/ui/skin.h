#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QSize>

class QWidget;

// Gives the main window its own look; called once at start-up, before the window is shown.
// Applies our style sheet to the whole application, so the dialogs opened later share it.
void AttachSkin(QWidget *window);

// The main window draws its own frame (the frame images and the draggable background).
void MakeFrameless(QWidget *window);

// Lets a little of the desktop show through: alpha 0 (invisible) to 255 (opaque).
void AdjustTranslucency(QWidget *window, int alpha);

// Art of the tool bar, by tool-bar index: 0 add file, 1 add folder, 2 remove, 4 notification
// settings, 5 exit. Other indices have no button and give a null icon.
QIcon ToolBarIcon(int index);

enum class FrameButton { Help, Minimise, Exit };

// The picture of a frame button, quiet or lit, rendered at the given size in device-independent
// pixels (the art's own 24 x 24 when size is empty).
QPixmap FrameImage(FrameButton button, bool lit, QSize size = {});

// The pointer shown over the frame images and the two links.
QCursor LinkCursor();
