// The menu bar: each item one line of its menu's table, with its name,
// caption and mnemonic, shortcut and command.
#include "fPitchDetector.h"

#include "ListenMenuItem.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace selvane {

QMenu *fPitchDetector::addMenu(const char *name, const char *caption,
                               std::initializer_list<MenuItem> items)
{
    QMenu *menu = menuBar()->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(QLatin1String(name));
    for (const MenuItem &item : items) {
        if (!item.name) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QLatin1String(item.name));
        action->setShortcut(item.shortcut);
        connect(action, &QAction::triggered, this, item.command);
    }
    return menu;
}

// Kept inside the window, where the layout puts it.
void fPitchDetector::buildMenu()
{
    menuBar()->setNativeMenuBar(false);
    QMenu *file = addMenu("MnuFile", "&File",
            {
                {"MnuOpen", "&Open…", QKeySequence::Open, &fPitchDetector::openCommand},
                {"MnuOpenFolder", "Open &Folder…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
                 &fPitchDetector::openFolderCommand},
                {"MnuRetune", "&Retune to 432 Hz…", {}, &fPitchDetector::retuneCommand},
                {"MnuSaveReport", "&Save report…", QKeySequence::Save,
                 &fPitchDetector::saveReportCommand},
                {},
                // Spelled out: not every desktop's key scheme binds Quit.
                {"Mnuexit", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_Q), &fPitchDetector::exitCommand},
            });
    addMenu("MnuHelpMenu", "&Help",
            {
                {"MnuHelp", "&Help", QKeySequence::HelpContents, &fPitchDetector::helpCommand},
                {"MnuHistory", "H&istory…", {}, &fPitchDetector::historyCommand},
                {"MnuTuningDetails", "&Tuning details…", {}, &fPitchDetector::tuningDetailsCommand},
                {},
                {"MnuAbout", "&About", {}, &fPitchDetector::showAbout},
            });
    mnuAbout_ = menuItem("MnuAbout");
    mnuTuningDetails_ = menuItem("MnuTuningDetails");
    mnuExit_ = menuItem("Mnuexit");
    listenItem_ = new ListenMenuItem(file, mnuExit_, *this); // "Listen at 432 Hz", before Exit
    mnuHelp_ = menuItem("MnuHelp");
    mnuSaveReport_ = menuItem("MnuSaveReport");
    mnuSaveReport_->setEnabled(false); // until there is a check to report
}

QAction *fPitchDetector::menuItem(const char *name) const
{
    return menuBar()->findChild<QAction *>(QLatin1String(name));
}

} // namespace selvane
