/*
 * Names a run's log, composes its first lines and writes it through numbered files.
 * fileOpenReplace hands out a number, fileWriteLine appends whole lines under it, and fileFault,
 * asked after the last line, forces the data to disk and tells the first failure. The open files
 * live in one table shared by these functions. Names and headers take their time as an argument,
 * and logNow supplies it from a clock that can be replaced.
 */
#include "log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>

#include "runtime/core/builtins.h"
#include "runtime/script/settings.h"

namespace console {
namespace {

// Empty until setLogClock fills it; logNow then uses the system clock. Setting an empty function
// goes back to that.
std::function<TimePoint()>& clock() {
    static std::function<TimePoint()> c;
    return c;
}

std::tm local(TimePoint t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
}

// m is tm_mon, 0 for January to 11 for December, and is not checked. The names are fixed here, so
// file names do not change with the locale.
const char* monthName(int m) {
    static const char* names[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
    return names[m];
}

std::string two(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

// An open log: its descriptor, the bytes of the whole lines it holds, and the first failure.
struct OpenFile {
    int fd = -1;
    // Grows only once a line is completely written, which makes it the length to cut back to after
    // a partial write.
    off_t size = 0;
    std::string fault;
};

struct OpenFiles {
    std::map<int, OpenFile> files;
    // Numbers start at 1 and are not reused, so -1 can stand for failure.
    int next = 1;
};
OpenFiles& openFiles() {
    static OpenFiles f;
    return f;
}

} // namespace

void setLogClock(std::function<TimePoint()> c) { clock() = std::move(c); }
TimePoint logNow() { return clock() ? clock()() : std::chrono::system_clock::now(); }

// The name has the day but no time: an export of 30 September 2026 ends in _30September2026.Txt. A
// second export for the same district that day gets the same name, and fileOpenReplace then
// empties the earlier file.
std::string logFileName(bool isExport, const std::string& districtName, TimePoint t) {
    std::tm tm = local(t);
    return std::string(isExport ? "C:\\Xport_" : "C:\\Mport_") + rt::safeFileNamePart(districtName) + "_" +
           two(tm.tm_mday) + monthName(tm.tm_mon) + std::to_string(tm.tm_year + 1900) + ".Txt";
}

std::vector<std::string> logHeader(bool isExport, TimePoint t, const std::string& user,
                                   const std::string& connectString, const std::string& dbver) {
    std::tm tm = local(t);
    std::string when = two(tm.tm_mday) + ", " + monthName(tm.tm_mon) + ", " + std::to_string(tm.tm_year + 1900) +
                       " " + two(tm.tm_hour) + ":" + two(tm.tm_min);
    return {std::string(isExport ? "Data Exported on " : "Data Imported on ") + when + " by " + rt::trim(user) +
                rt::trim(connectString),
            "", "Database Version : " + dbver, ""};
}

int fileOpenReplace(const std::string& windowsPath, std::string* reason) {
    // The folder standing for the drive C:\ is there on a new installation too, as the drive is.
    std::error_code ec;
    // The result is not tested: if the folder cannot be made, the open below fails and gives the
    // reason.
    std::filesystem::create_directories(rt::Settings::instance().driveC, ec);
    int fd = ::open(rt::mapPath(windowsPath).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (reason) *reason = std::strerror(errno);
        return -1;
    }
    OpenFiles& o = openFiles();
    int n = o.next++;
    o.files[n].fd = fd;
    return n;
}

// Returns the length without the line end, so "abc" gives 3 while the file grows by 5 bytes. An
// empty line gives 0, which is success; only -1 means failure.
int fileWriteLine(int fileNumber, const std::string& line) {
    auto& files = openFiles().files;
    auto it = files.find(fileNumber);
    if (it == files.end()) return -1;
    OpenFile& f = it->second;
    // After one failure nothing more is written, so the log can end early but has no gap in the
    // middle.
    if (!f.fault.empty()) return -1;
    const std::string out = line + "\r\n";
    // write may take only part of the bytes, so the loop goes on from where it stopped. An
    // interrupted call is repeated; a result of 0 counts as a failure, or the loop might never
    // end.
    for (size_t done = 0; done < out.size();) {
        ssize_t n = ::write(f.fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            f.fault = n < 0 ? std::strerror(errno) : "nothing could be written";
            // What part of the line got there goes: the file ends at its last whole line.
            if (::ftruncate(f.fd, f.size) == 0) ::lseek(f.fd, f.size, SEEK_SET);
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    f.size += static_cast<off_t>(out.size());
    return static_cast<int>(line.size());
}

// An unknown number gives an empty text, the same as a file without a fault. A fault found by
// fsync is kept like a failed write, so it also stops later lines.
std::string fileFault(int fileNumber) {
    auto& files = openFiles().files;
    auto it = files.find(fileNumber);
    if (it == files.end()) return {};
    OpenFile& f = it->second;
    // A file system may take the lines and fail them only when they go to the disk.
    if (f.fault.empty() && ::fsync(f.fd) != 0) f.fault = std::strerror(errno);
    return f.fault;
}

std::string logFaultText(const std::string& windowsPath, const std::string& reason) {
    return "The log file " + windowsPath + " could not be written: " + reason + ".";
}

} // namespace console
