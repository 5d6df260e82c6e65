#pragma once
// Free Memory: the machine's physical and virtual memory and memory load at the moment the
// window opens, in bytes ("#,###"); leads on to the development team window. GUI thread only.
#include <QLabel>
#include <QPushButton>

#include "runtime/script/response_window.h"

namespace shell {

struct MemoryStatus;

class w_freemem : public rt::ResponseWindow {
public:
    explicit w_freemem(QWidget* parent = nullptr);
    // Fills the value fields from a memory status (the open event does so with this machine's).
    void show_status(const MemoryStatus& m);

private:
    QLabel *st_memload, *st_availvirtual, *st_totalvirtual, *st_totavail, *st_pyhsical;
    QPushButton *cb_2, *cb_ok;
};

} // namespace shell
