#pragma once
// The texts of wf_pipe_error: why a pipeline's Start failed, by the code it returned.
// Pure functions, any thread.
#include <optional>
#include <string>

namespace console {

// The box wf_pipe_error shows: title "Error in " + title_text, text
// "Error : " + the code's text + ". Error Object : '" + the definition's name + "'"; a code without
// a text (-11, -14, 0, any other, or null) leaves nothing between "Error : " and the point. For a
// missing table (-4), when table is not empty, a blank line and "Table : " + table follow, so that
// the operator learns which table the server lacks.
std::string pipeErrorTitle(const std::string& titleText);
std::string pipeErrorMessage(std::optional<int> errVal, const std::string& errObject,
                             const std::string& table = {});

} // namespace console
