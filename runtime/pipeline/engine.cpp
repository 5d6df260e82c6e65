/*
 * Runs a pipeline by handing a definition to Copy: Start finds the text under DataObject and
 * parses it, while run takes a definition already read. Both reset the previous results through
 * begin first and call pipeMeter last, whatever code came out.
 */
#include "runtime/pipeline/engine.h"

#include "runtime/core/library.h"
#include "runtime/pipeline/copy.h"

namespace rt::pipe {

void Pipeline::begin() {
    RowsRead = RowsWritten = RowsInError = RowsInDoubt = 0;
    lastError.clear();
    notice.clear();
    inDoubt.clear();
    takenBack.clear();
    // Called after the reset, so an override sees zero counters and empty messages.
    pipeStart();
}

int Pipeline::fail(int code, std::string message) {
    // Returns the code so that callers set message and result in one expression.
    lastError = std::move(message);
    return code;
}

int Pipeline::Start(Transaction& source, Transaction& destination, ErrorRows& errors, const std::vector<Value>& args) {
    begin();
    int code;
    Definition d;
    std::string why;
    if (const std::string* text = LibraryList::instance().findDefinition(DataObject); !text)
        code = fail(kPipeOpenFailed, "No library holds the pipeline definition '" + DataObject + "'");
    else if (!parseDefinition(DataObject, *text, d, why))
        code = fail(kBadTableSyntax, why);
    else {
        if (d.name.empty()) d.name = DataObject;
        code = Copy(*this, d, source, destination, errors).run(args);
    }
    pipeMeter();
    return code;
}

int Pipeline::run(const Definition& d, Transaction& source, Transaction& destination, ErrorRows& errors,
                  const std::vector<Value>& args) {
    begin();
    int code = Copy(*this, d, source, destination, errors).run(args);
    pipeMeter();
    return code;
}

} // namespace rt::pipe
