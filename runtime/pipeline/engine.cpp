#include "engine.h"

#include "../library.h"

namespace rt::pipe {

int Pipeline::Start(Transaction&, Transaction&, ErrorRows&, const std::vector<Value>&) {
    RowsRead = RowsWritten = RowsInError = 0;
    pipeStart();
    if (!LibraryList::instance().findDefinition(DataObject)) {
        lastError = "No library holds the pipeline definition '" + DataObject + "'";
        return kPipeOpenFailed;
    }
    lastError = "The pipeline engine is not built yet";
    return kPipeOpenFailed;
}

} // namespace rt::pipe
