#pragma once
// The texts of wf_pipe_error: why a pipeline's Start failed, by the code it returned.
// Pure functions, any thread.
#include <optional>
#include <string>

namespace console {

// The text for a Start result; empty for a code without one (-11, -14, 0, any other, or null).
std::string pipeErrorText(std::optional<int> errVal);
// The box wf_pipe_error shows: title "Error in " + title_text, text
// "Error : " + the code's text + ". Error Object : '" + the definition's name + "'".
std::string pipeErrorTitle(const std::string& titleText);
std::string pipeErrorMessage(std::optional<int> errVal, const std::string& errObject);

} // namespace console
