#pragma once
// uo_pipe: the pipeline object of every transfer. Its events put the row counters on the open
// console (the global w_xport) as plain decimal text; with no console open they write nothing.
#include "runtime/pipeline/engine.h"

namespace console {

class ConsolePort;

// The global window variable w_xport: the console while it is open, else nullptr.
ConsolePort* w_xport();
void setW_xport(ConsolePort* console);

class UoPipe : public rt::pipe::Pipeline {
public:
    UoPipe();           // constructor: counters to 0, shown as "0"
    ~UoPipe() override; // destructor: the same

protected:
    void pipeStart() override; // st_read, st_written, st_error, st_time = "0"
    void pipeMeter() override; // st_read, st_written, st_error = the counters
};

} // namespace console
