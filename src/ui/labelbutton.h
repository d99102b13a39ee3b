#pragma once

class QLabel;

// A label that works as a button (the frame images, the feedback and web links): Tab reaches it,
// and assistive technology sees a button that can be pressed, with the label's accessible name
// and description. Enter and Space reach the label's event filters as key presses; pressing it
// through assistive technology sends Space.
void MakeLabelButton(QLabel *label);
