/*
 * Turns a pipeline's return code into the title and text of an error box. The code is looked up in
 * a fixed table, and the message is put together around whatever text comes back, even an empty
 * one.
 */
#include "pipe_error.h"

#include <map>

#include "runtime/pipeline/engine.h"

namespace console {
namespace {

std::string pipeErrorText(std::optional<int> errVal) {
    static const std::map<int, const char*> texts = {
        {-1, "Pipe open failed"},
        {-2, "Too many columns"},
        {-3, "Table already exists"},
        {-4, "Table does not exist"},
        {-5, "Missing connection"},
        {-6, "Wrong arguments"},
        {-7, "Column mismatch"},
        {-8, "Fatal SQL error in source"},
        {-9, "Fatal SQL error in destination"},
        {-10, "Maximum number of errors exceeded"},
        {-12, "Bad table syntax"},
        {-13, "Key required but not supplied"},
        {-15, "Pipe already in progress"},
        {-16, "Error in source database"},
        {-17, "Error in destination database"},
        {-18, "Destination database is read-only"},
    };
    // Null is answered before the lookup, since dereferencing an empty optional is undefined.
    if (!errVal) return {};
    auto it = texts.find(*errVal);
    return it == texts.end() ? std::string() : it->second;
}

} // namespace

std::string pipeErrorTitle(const std::string& titleText) { return "Error in " + titleText; }

std::string pipeErrorMessage(std::optional<int> errVal, const std::string& errObject, const std::string& table) {
    std::string text = "Error : " + pipeErrorText(errVal) + ". Error Object : '" + errObject + "'";
    // An empty optional equals no number, so a null code skips this line without a test of its
    // own.
    if (errVal == rt::pipe::kTableDoesNotExist && !table.empty()) text += "\n\nTable : " + table;
    return text;
}

} // namespace console
