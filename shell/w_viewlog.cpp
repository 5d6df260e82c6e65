/*
 * Loads a text file into an edit box while the window is being built, and prints that box's
 * document once the operator confirms. The name arrives through rt::message(), so the opener sets
 * it before constructing the window. From then on isfilename carries it to the title, the question
 * and the print job.
 */
#include "w_viewlog.h"

#include <QFile>
#include <QResizeEvent>

#include "runtime/core/builtins.h"
#include "runtime/script/dialogs.h"
#include "runtime/script/events.h"
#include "runtime/script/settings.h"
#include "runtime/script/window.h"

namespace shell {
namespace {
// The text area ends a little before the right and bottom edges (75 layout units).
constexpr int kRightGap = 17;
constexpr int kBottomGap = 19;
constexpr int kMargin = 6;

// A colon in second place or a backslash anywhere marks a Windows path: "C:\a.txt" and
// "logs\a.txt" are mapped, "/tmp/a.txt" is opened as it stands. The size test keeps p[1] in range.
bool isWindowsPath(const std::string& p) {
    return (p.size() >= 2 && p[1] == ':') || p.find('\\') != std::string::npos;
}
} // namespace

QString readLogFile(const std::string& name) {
    QFile f(QString::fromStdString(isWindowsPath(name) ? rt::mapPath(name) : name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

w_viewlog::w_viewlog(QWidget* parent) : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                            Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                                                            Qt::WindowCloseButtonHint) {
    setObjectName("w_viewlog");
    setWindowTitle("View Log File");
    rt::fillBackground(*this, QColor(192, 220, 192));

    cb_1 = new QPushButton("&Print", this);
    cb_1->setObjectName("cb_1");
    QFont f("Arial", 8);
    cb_1->setFont(f);
    rte_1 = new QTextEdit(this);
    rte_1->setObjectName("rte_1");
    rte_1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rte_1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rte_1->setLineWrapMode(QTextEdit::NoWrap);
    rte_1->setFrameShadow(QFrame::Sunken);
    rte_1->setAcceptRichText(false);
    QPalette white = rte_1->palette();
    white.setColor(QPalette::Base, Qt::white);
    rte_1->setPalette(white);
    rte_1->move(kMargin, kMargin + cb_1->sizeHint().height());
    cb_1->move(kMargin, kMargin);
    cb_1->raise();
    setTabOrder(rte_1, cb_1);
    connect(cb_1, &QPushButton::clicked, this, &w_viewlog::cb_1_clicked);
    resize(760, 520);
    rte_1->setFocus();

    // Open event.
    isfilename = rt::trim(rt::message().StringParm);
    if (isfilename.empty()) {
        // The dialog starts where the transfers write their logs ("C:\Xport_....Txt").
        std::string chosen = rt::mapPath("C:\\"), named;
        // The chosen path comes back in the variable that held the start folder. Cancel leaves the
        // window open with no text, an empty isfilename and the plain title.
        if (!rt::dialogs().fileOpen("Select File", "DOC", "Text Files (*.TXT),*.TXT", chosen, named)) return;
        isfilename = chosen;
    }
    rte_1->setPlainText(readLogFile(isfilename)); // an unreadable file shows an empty text, as it did
    setWindowTitle(QString::fromStdString("View Log File " + isfilename));
}

void w_viewlog::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    QPoint at = rte_1->pos();
    // At the opening width of 760 with the text at x = 6, the width is 760 - 6 - 17 = 737. A
    // window smaller than the gaps gives 0, not a negative size.
    rte_1->resize(std::max(0, e->size().width() - at.x() - kRightGap),
                  std::max(0, e->size().height() - at.y() - kBottomGap));
}

void w_viewlog::cb_1_clicked() {
    // The last argument makes the second button, No, the default; only reply 1, Yes, prints.
    int reply = rt::messageBox("Print Log", "Are you sure to print " + isfilename, rt::Icon::Question,
                               rt::Buttons::YesNo, 2);
    if (reply != 1) return;
    rte_1->document()->setMetaInformation(QTextDocument::DocumentTitle, QString::fromStdString(isfilename));
    rt::dialogs().print(isfilename, *rte_1->document()); // a failed print is not reported, as before
}

} // namespace shell
