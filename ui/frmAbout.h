#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace selvane {

class ClickableLabel;
class FormLine;

// The About window: name and version, a description, the credits, and links
// to the maker's web site, social page and support mail. Modeless, owned by
// the main window, one at a time for the whole process; closing it destroys
// it, so the next opening makes it afresh.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    // Shows the About window over `owner`, making it when none is open, and
    // returns it.
    static frmAbout *showOver(QWidget *owner);

    // The credits text, each line ending in carriage return and line feed.
    static QString creditsText();

private:
    explicit frmAbout(QWidget *owner);
    void buildControls();
    void connectUi();

    QPlainTextEdit *text1_ = nullptr;
    QPushButton *cmdOK_ = nullptr;
    QPushButton *cmdSysInfo_ = nullptr;
    ClickableLabel *label1_ = nullptr;
    ClickableLabel *lblDisclaimer_ = nullptr;
    QLabel *lblDescription_ = nullptr;
    FormLine *line1_ = nullptr;
    QLabel *lblVersion_ = nullptr;
};

} // namespace selvane
