#pragma once
// Intermediate files the release test cannot read, each made in place of a sound file of the data
// source, with the words the box must give after its fixed ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "runtime/script/dialogs.h"
#include "support/faults.h"

namespace unreadable {

enum class Kind { Folder, Missing, NotADatabase, Held };

struct Case {
    const char* label;
    Kind kind;
    std::string reason; // what the box says after the fixed words
};

inline std::vector<Case> cases(const std::string& file) {
    return {
        {"a folder in place of the file", Kind::Folder, "unable to open database file: " + file},
        {"no file", Kind::Missing,
         "The data source T4RXport names the database file " + file + ", which is not there."},
        {"not a database", Kind::NotADatabase, "file is not a database"},
        {"held by another program", Kind::Held, "database is locked"},
    };
}

// Turns the sound file into the case's; a held file stays held while holder lives.
inline void make(const Case& c, const std::string& file, std::unique_ptr<faults::FileHolder>& holder) {
    switch (c.kind) {
    case Kind::Folder:
        std::filesystem::remove_all(file);
        std::filesystem::create_directories(file);
        break;
    case Kind::Missing:
        std::filesystem::remove_all(file);
        break;
    case Kind::NotADatabase:
        std::filesystem::remove_all(file);
        std::ofstream(file) << "District;Name\n2301;East\n" << std::string(8192, 'x');
        break;
    case Kind::Held:
        holder = std::make_unique<faults::FileHolder>(file, 60);
        break;
    }
}

// Runs check on each case: sound() makes the sound file first (a one-second busy wait meanwhile).
// check gets the holder of a held file, to end it early.
inline void forEach(const std::string& file, const std::function<void()>& sound,
                    const std::function<void(const Case&, std::unique_ptr<faults::FileHolder>&)>& check) {
    faults::Limits limits(5, 0, 1);
    for (const Case& c : cases(file)) {
        SCOPED_TRACE(c.label);
        sound();
        std::unique_ptr<faults::FileHolder> holder;
        make(c, file, holder);
        if (holder) {
            ASSERT_TRUE(holder->held());
        }
        check(c, holder);
    }
}

// The box of such a file: "Test Database", the fixed words, then the case's reason.
inline ::testing::AssertionResult saysWhy(const rt::MessageBoxCall& box, const Case& c) {
    const std::string fixed = "Unable to connect to source database. Terminating data processing.\n\n";
    if (box.title == "Test Database" && box.text.rfind(fixed, 0) == 0 && box.text.find(c.reason) != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << box.title << ": " << box.text << "\n(expected the reason: " << c.reason << ")";
}

} // namespace unreadable
