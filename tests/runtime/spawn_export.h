#pragma once
// Starts the export program (EXPORT_CHILD, see export_child.cpp) that the kill and server-stop tests
// interrupt, with its standard output on a pipe.
#include <spawn.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace killexport {

// The pid, or -1; out: the reading end of the pipe. user and password only for a server; odbc: a
// PostgreSQL server reached through its ODBC driver.
inline pid_t spawnExport(const std::string& dsn, const std::string& user, const std::string& password, int& out,
                         bool odbc = false) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> args = {EXPORT_CHILD, dsn};
    if (!user.empty()) args.insert(args.end(), {user, password});
    if (odbc) args.push_back("odbc");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, EXPORT_CHILD, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out = fds[0];
    return rc == 0 ? pid : -1;
}

} // namespace killexport
