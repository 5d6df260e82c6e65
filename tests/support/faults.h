#pragma once
// Faults at the edges, made on purpose: another program holding a SQLite file, a frozen or killed
// PostgreSQL backend, limits on waiting for one test. Each undoes itself when it goes out of scope.
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "runtime/data/transaction.h"

namespace faults {

// The connection limits in force while it lives (they apply to connections made meanwhile); the
// other settings stay as they are.
class Limits {
public:
    Limits(int loginSeconds, int statementSeconds, int busySeconds) : saved_(rt::connectionLimits()) {
        rt::ConnectionLimits l{loginSeconds, statementSeconds, busySeconds};
        l.postgres = saved_.postgres;
        rt::setConnectionLimits(l);
    }
    ~Limits() { rt::setConnectionLimits(saved_); }

private:
    rt::ConnectionLimits saved_;
};

// Another program holding a SQLite file: the sqlite3 shell inside "BEGIN EXCLUSIVE", for `seconds`
// (it then commits and ends) or until destroyed. Returns from the constructor once the lock is held.
class FileHolder {
public:
    FileHolder(const std::string& file, int seconds) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0); // its sleep goes with it
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
            execlp("sqlite3", "sqlite3", "-bail", file.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        std::string script = "BEGIN EXCLUSIVE;\n.print held\n.system sleep " + std::to_string(seconds) + "\nCOMMIT;\n";
        held_ = write(in[1], script.data(), script.size()) == static_cast<ssize_t>(script.size());
        close(in[1]);
        std::string said;
        char c;
        while (held_ && said.find("held") == std::string::npos && read(out[0], &c, 1) == 1) said += c;
        held_ = held_ && said.find("held") != std::string::npos;
        close(out[0]);
    }
    ~FileHolder() { release(); }
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

    bool held() const { return held_; }
    // Ends the holder now (it is killed without committing) and waits for it.
    void release() {
        if (pid_ <= 0) return;
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Waits until the holder has ended by itself.
    void wait() {
        if (pid_ <= 0) return;
        waitpid(pid_, nullptr, 0);
        kill(-pid_, SIGKILL);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

// The server process behind a PostgreSQL connection.
inline int backendPid(rt::Transaction& t) {
    std::vector<rt::Value> into;
    t.selectInto("SELECT pg_backend_pid()", {}, into);
    t.commit();
    return t.SQLCode == 0 && !into.empty() ? static_cast<int>(into[0].number()) : 0;
}

// A frozen backend (SIGSTOP), thawed (SIGCONT) when destroyed, or after `atMost` whatever happens,
// so that a run that waits on it without limit fails its test instead of hanging it.
class Freeze {
public:
    Freeze(int pid, std::chrono::seconds atMost) : pid_(pid) {
        if (pid_ <= 0 || kill(pid_, SIGSTOP) != 0) return;
        frozen_ = true;
        thaw_ = std::thread([this, atMost] {
            std::unique_lock lock(m_);
            cv_.wait_for(lock, atMost, [this] { return done_; });
            kill(pid_, SIGCONT);
        });
    }
    ~Freeze() {
        {
            std::lock_guard lock(m_);
            done_ = true;
        }
        cv_.notify_one();
        if (thaw_.joinable()) thaw_.join();
    }
    bool frozen() const { return frozen_; }

private:
    int pid_;
    bool frozen_ = false, done_ = false;
    std::mutex m_;
    std::condition_variable cv_;
    std::thread thaw_;
};

// Ends a backend from a connection of its own, as an administrator would.
inline bool terminateBackend(rt::Transaction& admin, int pid) {
    std::vector<rt::Value> into;
    admin.selectInto("SELECT pg_terminate_backend(" + std::to_string(pid) + ")", {}, into);
    admin.commit();
    return admin.SQLCode == 0;
}

// A file (or a folder) that cannot be written while it lives: mode 0444 (a folder 0555), or for root
// (whom file modes do not stop) the immutable attribute. held() is false where neither could be set.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(std::string file)
        : file_(std::move(file)), folder_(std::filesystem::is_directory(file_)) {
        if (geteuid() != 0) held_ = chmod(file_.c_str(), folder_ ? 0555 : 0444) == 0;
        else held_ = std::system(("chattr +i '" + file_ + "' 2>/dev/null").c_str()) == 0;
    }
    ~ReadOnlyFile() {
        if (!held_) return;
        if (geteuid() != 0) chmod(file_.c_str(), folder_ ? 0755 : 0644);
        else if (std::system(("chattr -i '" + file_ + "'").c_str()) != 0) {
            // nothing more can be done here; the test's folder is removed all the same
        }
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    bool held() const { return held_; }

private:
    std::string file_;
    bool folder_;
    bool held_ = false;
};

// A disk with little room: the file moves onto a file system of its own (a tmpfs of the file's size
// plus `room` bytes) and a link takes its place, so that its journals lie there too. Needs root;
// held() is false where the file system cannot be mounted. On destruction the file comes back.
class SmallDisk {
public:
    SmallDisk(std::string file, long room) : file_(std::move(file)) {
        char tmpl[] = "/tmp/t4rx-disk-XXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir_ = tmpl;
        namespace fs = std::filesystem;
        long size = static_cast<long>(fs::file_size(file_)) + room;
        std::string options = "size=" + std::to_string((size + 4095) / 4096 * 4096);
        if (mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) != 0) return;
        mounted_ = true;
        std::error_code e;
        fs::copy_file(file_, dir_ + "/file.db", e);
        if (e) return;
        fs::remove(file_);
        fs::create_symlink(dir_ + "/file.db", file_);
        held_ = true;
    }
    ~SmallDisk() {
        namespace fs = std::filesystem;
        if (held_) {
            fs::remove(file_);
            std::error_code e;
            for (const char* suffix : {"", "-wal"}) // a log the full disk kept holds committed work
                if (fs::exists(dir_ + "/file.db" + suffix)) fs::copy_file(dir_ + "/file.db" + suffix, file_ + suffix, e);
        }
        if (mounted_) umount(dir_.c_str());
        if (!dir_.empty()) rmdir(dir_.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool held() const { return held_; }
    std::string movedTo() const { return dir_ + "/file.db"; } // where the file lies meanwhile

private:
    std::string file_, dir_;
    bool mounted_ = false, held_ = false;
};

// A folder whose disk is full but for `room` bytes (whole pages): a tmpfs mounted over it, filled by
// a file of one page. Needs root; held() is false where it cannot be mounted. What was in the folder
// shows again when it goes.
class FullFolder {
public:
    FullFolder(std::string folder, long room) : folder_(std::move(folder)) {
        const long page = 4096, pages = (room + page - 1) / page + 1;
        std::filesystem::create_directories(folder_);
        std::string options = "size=" + std::to_string(pages * page);
        if (mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) != 0) return;
        mounted_ = true;
        FILE* f = std::fopen((folder_ + "/filler").c_str(), "wb");
        if (!f) return;
        std::string one(page, 'x');
        held_ = std::fwrite(one.data(), 1, one.size(), f) == one.size();
        held_ = std::fclose(f) == 0 && held_;
    }
    ~FullFolder() {
        // Detached: a log file stays open until the program ends, which would keep it busy.
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;
    bool held() const { return held_; }

private:
    std::string folder_;
    bool mounted_ = false, held_ = false;
};

inline double secondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

} // namespace faults
