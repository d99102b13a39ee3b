#pragma once

#include <array>
#include <functional>

class QToolButton;
class QWidget;

// The main window's measures are kept in twips, fifteen to a pixel.
constexpr int TwipsToPixels(int twips)
{
    return (twips + 15 / 2) / 15;
}

// The tool bar across the top of the main window: CmdToolsBar0 to CmdToolsBar5 (3 and 6 have none),
// each with its caption under its icon. A click asks for the button's numbered command.
std::array<QToolButton *, 7> MakeToolBarButtons(QWidget *window,
                                                const std::function<void(int)> &runCommand);
