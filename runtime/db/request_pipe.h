#pragma once
// What a connection offers that sends requests without waiting for their answers (PostgreSQL's
// own client library in its pipeline mode): statements sent back to back and their answers read
// later, in the order they were sent. A writer keeps several commit intervals in flight with it,
// each its own transaction, where a connection that answers each request before the next waits a
// round trip per interval. Once a statement fails, the database skips every one sent after it up
// to the next sync (their answers say skipped). One thread, that of its connection.
#include <string>
#include <vector>

#include "runtime/db/odbc.h"

namespace rt {

class RequestPipe {
public:
    virtual ~RequestPipe() = default;

    // The answer to one piece sent, or to a sync.
    struct Answer {
        odbc::Diag diag;      // ok, or the database's failure (or the connection's)
        long rows = -1;       // rows its statement took (its command's count), -1 when it says none
        bool sync = false;    // the answer to a sync
        bool skipped = false; // not run: a piece before it in the same request failed
    };

    // Each sends without waiting (false: the connection failed; receive then says how).
    // A statement of no parameters.
    virtual bool sendText(const std::string& text) = 0;
    // The statement text (its parameters "?") prepared on the server under name.
    virtual bool sendPrepare(const std::string& name, const std::string& text, size_t parameters) = 0;
    // The statement prepared under name, run with these texts as its parameters (none null).
    virtual bool sendRun(const std::string& name, const std::vector<std::string>& texts) = 0;
    // Has the database answer what it was sent so far, the request going on.
    virtual bool flush() = 0;
    // Ends a request: the database answers what was sent since the last sync, and runs what is sent
    // after it whatever failed before.
    virtual bool sync() = 0;
    // The answer to the first piece (or sync) not answered yet, waiting for it.
    virtual Answer receive() = 0;
    // Pieces and syncs sent and not answered yet.
    virtual size_t unanswered() const = 0;
    // A name no other statement of the connection has; drop() has the statement deallocated later.
    virtual std::string newName() = 0;
    virtual void drop(const std::string& name) = 0;
};

} // namespace rt
