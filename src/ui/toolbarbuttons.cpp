/*
 * Builds the tool-bar buttons from a table of rows. Each row gives the slot index, the left edge
 * in twips, a translatable caption and tooltip, and the command number that a click passes to
 * runCommand. The buttons sit in one row at the window's top and are returned by slot, so slots
 * without a row stay null.
 */
#include "toolbarbuttons.h"

#include "ui/skin.h"

#include <QCoreApplication>
#include <QToolButton>

namespace {

struct ToolButtonRow {
    int index;
    int leftTwips;
    const char *caption;
    const char *tooltip;
    int command;
};

// Slot and command numbers differ: the folder button in slot 1 runs command 6, and the remove
// button in slot 2 runs command 1.
const ToolButtonRow toolButtonRows[] = {
    {0, 0, QT_TRANSLATE_NOOP("frmMain", "添加文件"), QT_TRANSLATE_NOOP("frmMain", "Add a File"), 0},
    {1, 1410, QT_TRANSLATE_NOOP("frmMain", "添加文件夹"),
     QT_TRANSLATE_NOOP("frmMain", "Add Files from a Folder"), 6},
    {2, 2820, QT_TRANSLATE_NOOP("frmMain", "移除文件"),
     QT_TRANSLATE_NOOP("frmMain", "Remove File(s) from List"), 1},
    {4, 4230, QT_TRANSLATE_NOOP("frmMain", "提示设置"), nullptr, 2},
    {5, 5640, QT_TRANSLATE_NOOP("frmMain", "退出程序"), QT_TRANSLATE_NOOP("frmMain", "Exit"), 4},
};

} // namespace

std::array<QToolButton *, 7> MakeToolBarButtons(QWidget *window,
                                                const std::function<void(int)> &runCommand)
{
    std::array<QToolButton *, 7> buttons{};
    for (const ToolButtonRow &row : toolButtonRows) {
        auto *button = new QToolButton(window);
        button->setObjectName(QStringLiteral("CmdToolsBar%1").arg(row.index));
        button->setText(QCoreApplication::translate("frmMain", row.caption));
        if (row.tooltip)
            button->setToolTip(QCoreApplication::translate("frmMain", row.tooltip));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(ToolBarIcon(row.index));
        button->setIconSize(QSize(32, 32));
        // Each button is 1420 twips (95 px) wide and 985 twips (66 px) tall, with left edges 1410
        // twips (94 px) apart, so neighbours overlap by one pixel.
        button->setGeometry(TwipsToPixels(row.leftTwips), 0, TwipsToPixels(1420),
                            TwipsToPixels(985));
        // With window as the context object the connection ends with the window; runCommand and
        // the command number are copied into the lambda.
        QObject::connect(button, &QToolButton::clicked, window,
                         [runCommand, command = row.command] { runCommand(command); });
        buttons[std::size_t(row.index)] = button;
    }
    return buttons;
}
