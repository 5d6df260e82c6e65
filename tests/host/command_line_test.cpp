// The built program run as a process with no display: its help, its version, an option it does not
// know, and a start that has no display to open its windows on, or one it cannot open.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string drain(int fd) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(fd);
    return text;
}

// Runs the program with the arguments, in the test's environment without any display, and with the
// variables given.
Outcome runWithoutDisplay(const std::vector<std::string>& args, const std::vector<std::string>& set = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("DISPLAY=", 0) != 0 && v.rfind("WAYLAND_DISPLAY=", 0) != 0 && v.rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.push_back(v);
    }
    env.insert(env.end(), set.begin(), set.end());
    std::vector<char*> envp, argv;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = T4RX_PROGRAM;
    argv.push_back(program.data());
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Outcome r;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    r.out = drain(out[0]); // both are small: the pipe holds either while the other is read
    r.err = drain(err[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    return r;
}

TEST(CommandLine, VersionAndHelpAnswerWithoutADisplay) {
    Outcome v = runWithoutDisplay({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, "t4rx 2.0.0\n");
    EXPECT_EQ(v.err, "");

    Outcome h = runWithoutDisplay({"--help"});
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.err, "");
    EXPECT_EQ(h.out.rfind("Usage: t4rx", 0), 0u) << h.out;
    for (const char* says : {"Export / Import", "--help", "--version", "~/.odbc.ini", "$ODBCINI", "/etc/odbc.ini",
                             "~/.config/Korel/t4rx.ini", "$T4RX_CONFIG"})
        EXPECT_NE(h.out.find(says), std::string::npos) << "the help names " << says << ":\n" << h.out;
    EXPECT_EQ(runWithoutDisplay({"somefile", "--help"}).out, h.out) << "a plain argument is no option";
}

TEST(CommandLine, AnUnknownOptionIsRefusedInOneLineThatPointsToHelp) {
    for (const char* option : {"--frobnicate", "-h", "-platform"}) {
        SCOPED_TRACE(option);
        Outcome r = runWithoutDisplay({option, "--help"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "t4rx: unknown option " + std::string(option) + "; t4rx --help lists the options\n");
    }
}

// Without DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM the program says so before Qt would abort,
// whatever plain arguments it is given.
TEST(CommandLine, AStartWithoutADisplaySaysWhatToSetAndFails) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"somefile"}}) {
        SCOPED_TRACE(args.size());
        Outcome r = runWithoutDisplay(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "t4rx: no display to open its windows on: set DISPLAY (an X server), or "
                         "QT_QPA_PLATFORM=offscreen for no window\n");
    }
}

// A display named but not there (no X server on it), or a platform Qt cannot start: one line that
// says why, and exit status 1, where Qt would abort.
TEST(CommandLine, ADisplayThatCannotBeOpenedIsRefusedInOneLine) {
    int free = 900; // a display no X server holds (each holds its lock file)
    while (access(("/tmp/.X" + std::to_string(free) + "-lock").c_str(), F_OK) == 0 ||
           access(("/tmp/.X11-unix/X" + std::to_string(free)).c_str(), F_OK) == 0)
        ++free;
    const std::string display = ":" + std::to_string(free);
    const std::string advice = "; set DISPLAY to a running X server, or QT_QPA_PLATFORM=offscreen for no window\n";
    const struct {
        std::vector<std::string> env;
        std::string err;
    } cases[] = {
        {{"DISPLAY=" + display},
         "t4rx: cannot open its windows on the display " + display + ": could not connect to display " + display + advice},
        {{"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"},
         "t4rx: cannot open its windows on the display " + display + ": could not connect to display " + display + advice},
        {{"DISPLAY=" + display, "QT_QPA_PLATFORM=nosuchplatform"},
         "t4rx: cannot open its windows on the display " + display +
             ": Could not find the Qt platform plugin \"nosuchplatform\" in \"\"" + advice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env.back());
        Outcome r = runWithoutDisplay({}, c.env);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

} // namespace
