#include "uo_pipe.h"

#include <string>

#include "console_port.h"

namespace console {
namespace {

ConsolePort* g_console = nullptr;

// What pipemeter shows: the three counters as plain decimal digits, in this order.
void showCounters(const rt::pipe::Pipeline& p) {
    ConsolePort* c = w_xport();
    if (!c) return;
    c->setText("st_read", std::to_string(p.RowsRead));
    c->setText("st_written", std::to_string(p.RowsWritten));
    c->setText("st_error", std::to_string(p.RowsInError));
}

void resetAndShow(rt::pipe::Pipeline& p) {
    p.RowsRead = p.RowsWritten = p.RowsInError = 0;
    showCounters(p);
}

} // namespace

ConsolePort* w_xport() { return g_console; }
void setW_xport(ConsolePort* console) { g_console = console; }

UoPipe::UoPipe() { resetAndShow(*this); }

UoPipe::~UoPipe() { resetAndShow(*this); }

void UoPipe::pipeStart() {
    ConsolePort* c = w_xport();
    if (!c) return;
    for (const char* f : {"st_read", "st_written", "st_error", "st_time"}) c->setText(f, "0");
}

void UoPipe::pipeMeter() {
    showCounters(*this);
    // The copy runs inside one event: let the counts move on the screen (paint events only).
    if (ConsolePort* c = w_xport()) c->repaint();
}

} // namespace console
