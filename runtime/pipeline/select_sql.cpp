#include "definition.h"

namespace rt::pipe {

std::string selectSql(const Retrieval&) { return {}; }

} // namespace rt::pipe
