#pragma once

#include <functional>

class QLabel;

// A label that works as a button (the frame images, the feedback and web links): Tab reaches it,
// and assistive technology sees a button that can be pressed, with the label's accessible name
// and description. Enter and Space reach the label's event filters as key presses; pressing it
// through assistive technology sends Space.
void MakeLabelButton(QLabel *label);

// Runs action when the label is clicked with the left button, or when Enter or Space is pressed
// on it (the key is then taken); a disabled label does nothing.
void OnLabelPressed(QLabel *label, std::function<void()> action);
