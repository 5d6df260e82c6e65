#include "w_freemem.h"

#include "f_center_screen.h"
#include "info_layout.h"
#include "memory_status.h"
#include "runtime/core/builtins.h"
#include "runtime/script/window.h"

namespace shell {

w_freemem::w_freemem(QWidget* parent)
    : ResponseWindow(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("w_freemem");
    setWindowTitle("Free Memory");
    silverBackground(*this);

    cb_2 = new QPushButton("&Development Team", this);
    cb_2->setObjectName("cb_2");
    QPlainTextEdit* mle_about = contactBox(this);
    QLabel* st_5 = infoLabel(this, "st_5", "For information contact:  ");
    cb_ok = new QPushButton("OK", this);
    cb_ok->setObjectName("cb_ok");
    cb_ok->setDefault(true);
    QGroupBox* gb_1 = blueGroup(this, "gb_1", "Memory");
    st_memload = valueField(gb_1, "st_memload");
    QLabel* st_1 = infoLabel(gb_1, "st_1", "Memory Load :");
    QLabel* st_7 = infoLabel(gb_1, "st_7", "Available Virtual :");
    QLabel* st_6 = infoLabel(gb_1, "st_6", "Total Virtual :");
    st_availvirtual = valueField(gb_1, "st_availvirtual");
    st_totalvirtual = valueField(gb_1, "st_totalvirtual");
    st_totavail = valueField(gb_1, "st_totavail");
    st_pyhsical = valueField(gb_1, "st_pyhsical");
    QLabel* st_3 = infoLabel(gb_1, "st_3", "Total Available :");
    QLabel* st_2 = infoLabel(gb_1, "st_2", "Total Physical :");
    setTabOrder(cb_2, cb_ok);
    setTabOrder(cb_ok, mle_about);

    // Each pair joins a caption to its own value field. The pairs run from physical memory to load
    // and don't follow the order of creation above.
    layoutInfoWindow(*this, st_5, mle_about, gb_1,
                     {{st_2, st_pyhsical}, {st_3, st_totavail}, {st_6, st_totalvirtual}, {st_7, st_availvirtual},
                      {st_1, st_memload}},
                     {cb_2, cb_ok});

    connect(cb_2, &QPushButton::clicked, this, [this] { rt::openWindow("w_devteam", this); });
    connect(cb_ok, &QPushButton::clicked, this, &QDialog::close);

    // Open event.
    adjustSize();
    // Freezes the size that adjustSize has just worked out from the layout, so it must come after
    // it.
    setFixedSize(size());
    f_center_screen(*this);
    show_status(readMemoryStatus());
    cb_2->setFocus();
}

void w_freemem::show_status(const MemoryStatus& m) {
    // The double holds a byte count exactly up to 2^53 (9,007,199,254,740,992); above that the
    // last digits may be rounded.
    auto grouped = [](uint64_t v) { return QString::fromStdString(rt::formatNumber(static_cast<double>(v), "#,###")); };
    st_totavail->setText(grouped(m.availPhys));
    st_pyhsical->setText(grouped(m.totalPhys));
    st_totalvirtual->setText(grouped(m.totalVirtual));
    st_availvirtual->setText(grouped(m.availVirtual));
    // The load is a percentage and skips the grouping: 42 shows as "42 %".
    st_memload->setText(QString::fromStdString(std::to_string(m.memoryLoad) + " %"));
}

} // namespace shell
