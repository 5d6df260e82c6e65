#pragma once
// The library list: the objects of the loaded libraries, found by name without regard to case.
// A name is searched in each library in list order; the first library that holds it wins.
// GUI thread only.
#include <any>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

std::string lowerName(std::string_view name);

class Library {
public:
    explicit Library(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    // A stored pipeline definition, in its text format.
    void addDefinition(std::string_view name, std::string text);
    // Any other object: a window factory, a global function...
    void addObject(std::string_view name, std::any object);
    // Keeps an object alive as long as the library, for one whose pointer the library holds.
    void keep(std::shared_ptr<void> object) { kept_.push_back(std::move(object)); }

    const std::string* definition(std::string_view name) const;
    const std::any* object(std::string_view name) const;
    // The stored definitions, by lower-case name.
    const std::map<std::string, std::string>& definitions() const { return definitions_; }

private:
    std::string name_;
    std::map<std::string, std::string> definitions_;
    std::map<std::string, std::any> objects_;
    std::vector<std::shared_ptr<void>> kept_;
};

class LibraryList {
public:
    static LibraryList& instance();
    void append(std::shared_ptr<Library> lib);
    void clear() { libs_.clear(); }
    const std::vector<std::shared_ptr<Library>>& libraries() const { return libs_; }

    // The definition text registered under name in the first library that has it; nullptr if none.
    const std::string* findDefinition(std::string_view name) const;
    // The object registered under name whose type is T; nullptr if none is.
    template <class T> const T* find(std::string_view name) const {
        for (const auto& l : libs_)
            if (const std::any* a = l->object(name))
                if (const T* t = std::any_cast<T>(a)) return t;
        return nullptr;
    }

private:
    std::vector<std::shared_ptr<Library>> libs_;
};

} // namespace rt
