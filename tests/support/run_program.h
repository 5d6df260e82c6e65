#pragma once
// Runs a program of the build without a shell and returns its exit code (-1 when it did not run),
// optionally with text on its standard input, extra environment values, and its standard output and
// standard error kept.
#include <string>
#include <utility>
#include <vector>

struct ProgramRun {
    using Env = std::vector<std::pair<std::string, std::string>>;
    explicit ProgramRun(std::string in = {}, Env e = {}) : input(std::move(in)), env(std::move(e)) {}
    std::string input;  // its standard input
    Env env;            // set for it alone
    std::string errors; // its standard error, after the run
    std::string output; // its standard output, after the run
};

int runProgram(const std::vector<std::string>& argv, ProgramRun* run = nullptr);
