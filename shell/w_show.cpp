#include "w_show.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "f_center_screen.h"
#include "globals.h"
#include "licence_key.h"
#include "pictures.h"
#include "remembered_password.h"
#include "runtime/core/builtins.h"
#include "runtime/script/dialogs.h"
#include "runtime/script/registry.h"
#include "runtime/script/window.h"

namespace shell {
namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

} // namespace

w_show::w_show(QWidget* parent) : ResponseWindow(parent, Qt::Dialog | Qt::FramelessWindowHint), rt::EventReceiver(this) {
    setObjectName("w_show");
    rt::fillBackground(*this, Qt::white);

    auto* st_2 = label(this, "st_2", QString("V A N U @ S") + QString(81, ' ') +
                                         "V A N U  a t   S t a t e   l e v e l");
    st_2->setAutoFillBackground(true);
    QPalette band = st_2->palette();
    band.setColor(QPalette::Window, Qt::red);
    band.setColor(QPalette::WindowText, Qt::white);
    st_2->setPalette(band);
    QFont bold = st_2->font();
    bold.setBold(true);
    st_2->setFont(bold);
    auto* st_module = label(this, "st_module", "Export / Import");
    QFont title = bold;
    title.setPointSize(title.pointSize() + 6);
    st_module->setFont(title);
    auto* st_qexquote =
        label(this, "st_qexquote", "Data transfer from state level to national level or one database to another...");
    auto* st_6 = label(this, "st_6", "R e l e a s e   2010");
    st_6->setFont(bold);
    auto* p_2 = label(this, "p_2", {});
    p_2->setPixmap(picture("c:\\korel2010\\korel2010.bmp"));
    auto* p_main = label(this, "p_main", {});
    p_main->setPixmap(picture("c:\\korel\\orgniser\\orgpic.bmp"));

    gb_1 = new QGroupBox("Connect to Oracle Server", this);
    gb_1->setObjectName("gb_1");
    st_srvrname = label(gb_1, "st_srvrname", "&Connect String");
    sle_srvrname = edit(gb_1, "sle_srvrname");
    st_uname = label(gb_1, "st_uname", "&User Name ");
    sle_uname = edit(gb_1, "sle_uname");
    st_3 = label(gb_1, "st_3", "&Password");
    sle_pass = edit(gb_1, "sle_pass");
    sle_pass->setEchoMode(QLineEdit::Password);
    st_srvrname->setBuddy(sle_srvrname);
    st_uname->setBuddy(sle_uname);
    st_3->setBuddy(sle_pass);
    auto* grid = new QGridLayout(gb_1);
    grid->addWidget(st_srvrname, 0, 0);
    grid->addWidget(sle_srvrname, 0, 1);
    grid->addWidget(st_uname, 1, 0);
    grid->addWidget(sle_uname, 1, 1);
    grid->addWidget(st_3, 2, 0);
    grid->addWidget(sle_pass, 2, 1);
    for (QLineEdit* e : {sle_srvrname, sle_uname, sle_pass}) {
        e->setMinimumWidth(220);
        e->installEventFilter(this);
    }

    cb_ok = new QPushButton("&Ok", this);
    cb_ok->setObjectName("cb_ok");
    cb_ok->setDefault(true);
    cb_cancel = new QPushButton("&Cancel", this); // C, the connect string's too: a press moves the focus
    cb_cancel->setObjectName("cb_cancel");
    cbx_remember = new QCheckBox("&Remember User Name && Password", this);
    cbx_remember->setObjectName("cbx_remember");
    cbx_remember->setChecked(true);
    cbx_remember->setFocusPolicy(Qt::ClickFocus); // outside the tab sequence
    setTabOrder(sle_srvrname, sle_uname);
    setTabOrder(sle_uname, sle_pass);
    setTabOrder(sle_pass, cb_ok);
    setTabOrder(cb_ok, cb_cancel);

    auto* left = new QVBoxLayout;
    left->addWidget(p_2);
    left->addWidget(st_6);
    left->addStretch();
    auto* right = new QVBoxLayout;
    auto* head = new QHBoxLayout;
    head->addWidget(st_module, 1);
    head->addWidget(p_main);
    right->addLayout(head);
    right->addWidget(st_qexquote);
    right->addWidget(gb_1);
    right->addWidget(cbx_remember);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cb_ok);
    buttons->addWidget(cb_cancel);
    right->addLayout(buttons);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right, 1);
    auto* box = new QVBoxLayout(this);
    box->addWidget(st_2);
    box->addLayout(body);

    connect(cb_ok, &QPushButton::clicked, this, &w_show::cb_ok_clicked);
    connect(cb_cancel, &QPushButton::clicked, this, &QDialog::close);
    defineEvent("ue_postopen", [this] { ue_postopen(); return 0L; });

    // Open event.
    adjustSize();
    f_center_screen(*this);
    postEvent("Ue_PostOpen");
    sle_srvrname->setFocus();
}

// Only watches: the result comes from the base class, so the focus event still reaches the field.
// The edit is the timer's context object, so the pending selection is dropped if the edit is
// destroyed first.
bool w_show::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusIn)
        if (auto* le = qobject_cast<QLineEdit*>(watched))
            // After the click that gave the focus has placed the cursor, so that typing replaces the text.
            QTimer::singleShot(0, le, &QLineEdit::selectAll);
    return ResponseWindow::eventFilter(watched, e);
}

// Fills the form with the values of the last remembered sign-on. Both strings start empty, so a
// value that isn't in the registry leaves its field blank.
void w_show::ue_postopen() {
    std::string connect, user;
    rt::registryGet(kLicenceKey, "Connect", connect);
    rt::registryGet(kLicenceKey, "User", user);
    std::string pass = readRememberedPassword();
    sle_srvrname->setText(QString::fromStdString(rt::trim(connect)));
    sle_uname->setText(QString::fromStdString(rt::trim(user)));
    // The password exactly as stored: blanks can belong to it.
    sle_pass->setText(QString::fromStdString(pass));
    // setText drops the selection, and the one made on gaining the focus may have found the field
    // still empty, so the text is selected again here.
    if (sle_srvrname->hasFocus()) sle_srvrname->selectAll();
}

void w_show::cb_ok_clicked() {
    rt::dialogs().setBusy(true);
    app::Globals& g = app::globals();
    g.usr_name = sle_uname->text().toStdString();
    g.cnt_string = sle_srvrname->text().toStdString();
    g.usr_pass = sle_pass->text().toStdString();
    if (!g.tran_orcl) { // the application's open event makes it; never sign on without one
        g.tran_orcl = std::make_unique<rt::Transaction>();
        g.tran_orcl->DBMS = rt::kOracleDbms;
    }
    rt::Transaction& t = *g.tran_orcl;
    rt::setLogonProperties(t, g.signOn());
    t.connect();
    if (t.SQLCode != 0) {
        rt::messageBox("Oracle Connection Error... (" + std::to_string(t.SQLCode) + ")", t.SQLErrText);
        sle_srvrname->setFocus();
        sle_srvrname->selectAll(); // its getfocus, whether or not the window is active yet
        rt::dialogs().setBusy(false);
        return;
    }
    bool remember = cbx_remember->isChecked();
    rt::registrySet(kLicenceKey, "Connect", remember ? g.cnt_string : std::string());
    rt::registrySet(kLicenceKey, "User", remember ? g.usr_name : std::string());
    if (remember) storeRememberedPassword(g.usr_pass);
    else rt::registrySet(kLicenceKey, "UsrPass", std::string());

    rt::openWindow("w_main");
    accept();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "w_splash" && w->isVisible()) w->close();
    rt::dialogs().setBusy(false);
}

} // namespace shell
