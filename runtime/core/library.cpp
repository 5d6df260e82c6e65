/*
 * Keeps definitions and objects in two maps keyed by lower-cased name, and lowers the name again
 * on lookup, so every access must go through lowerName. A miss gives nullptr; a hit gives a
 * pointer into the library's own map, which the caller does not own.
 */
#include "runtime/core/library.h"

#include "runtime/core/builtins.h"

namespace rt {

std::string lowerName(std::string_view name) { return lower(name); }

void Library::addDefinition(std::string_view name, std::string text) { definitions_[lowerName(name)] = std::move(text); }
// Adding a name again replaces the earlier object, so a pointer find() gave into the old one
// dangles.
void Library::addObject(std::string_view name, std::any object) { objects_[lowerName(name)] = std::move(object); }

const std::string* Library::definition(std::string_view name) const {
    auto it = definitions_.find(lowerName(name));
    return it == definitions_.end() ? nullptr : &it->second;
}

const std::any* Library::object(std::string_view name) const {
    auto it = objects_.find(lowerName(name));
    return it == objects_.end() ? nullptr : &it->second;
}

LibraryList& LibraryList::instance() {
    static LibraryList list;
    return list;
}

void LibraryList::append(std::shared_ptr<Library> lib) { libs_.push_back(std::move(lib)); }

const std::string* LibraryList::findDefinition(std::string_view name) const {
    for (const auto& l : libs_)
        if (const std::string* d = l->definition(name)) return d;
    return nullptr;
}

} // namespace rt
