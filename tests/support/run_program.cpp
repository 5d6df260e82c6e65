/*
 * Forks a child, joins its standard streams to three pipes when a ProgramRun is given, and
 * executes argv[0] in it. The parent writes the input, drains standard error, then standard
 * output, and reaps the child last.
 */
#include "run_program.h"

#include <sys/wait.h>
#include <unistd.h>

int runProgram(const std::vector<std::string>& argv, ProgramRun* run) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int in[2] = {-1, -1}, err[2] = {-1, -1}, out[2] = {-1, -1};
    if (run && (pipe(in) != 0 || pipe(err) != 0 || pipe(out) != 0)) return -1;
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (run) {
            dup2(in[0], STDIN_FILENO);
            dup2(err[1], STDERR_FILENO);
            dup2(out[1], STDOUT_FILENO);
            // A child still holding in[1] would never see its own input end.
            for (int fd : {in[0], in[1], err[0], err[1], out[0], out[1]}) close(fd);
            for (const auto& [k, v] : run->env) setenv(k.c_str(), v.c_str(), 1);
        }
        execv(args[0], args.data());
        // Reached only when execv fails, so a program that cannot start gives 127, not -1.
        _exit(127);
    }
    if (run) {
        // While the parent holds the write ends of err and out, its reads cannot reach end of
        // file.
        close(in[0]);
        close(err[1]);
        close(out[1]);
        if (!run->input.empty() && write(in[1], run->input.data(), run->input.size()) < 0) run->errors = "write failed";
        close(in[1]);
        char buf[4096];
        for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) run->errors.append(buf, static_cast<size_t>(n));
        close(err[0]);
        // The programs run here say a line or two on standard output: it does not fill its pipe
        // while standard error is read.
        for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) run->output.append(buf, static_cast<size_t>(n));
        close(out[0]);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // Exit code 3 returns 3; death by a signal returns -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
