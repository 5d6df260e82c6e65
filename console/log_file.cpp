/*
 * Names a transfer's log, makes its header lines and writes text through small integer file
 * numbers. The name and header functions take the moment as an argument, so a caller that reads
 * the clock once gets the same date in both. Opening a file enters it in a table shared by the
 * whole process, and writing looks the number up there, so a line goes out only after a successful
 * open.
 */
#include "log_file.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>

#include "runtime/builtins.h"
#include "runtime/settings.h"

namespace console {
namespace {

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

// m counts from 0 as tm_mon does, so it must lie in 0 to 11: 0 gives January, 11 December.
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

struct OpenFiles {
    std::map<int, std::FILE*> files;
    // Numbers start at 1 and only go up, so 0 and the failure result -1 name no file.
    int next = 1;
};
OpenFiles& openFiles() {
    static OpenFiles f;
    return f;
}

} // namespace

void setLogClock(std::function<TimePoint()> c) { clock() = std::move(c); }
TimePoint logNow() { return clock() ? clock()() : std::chrono::system_clock::now(); }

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

int fileOpenReplace(const std::string& windowsPath) {
    // The folder standing for the drive C:\ is there on a new installation too, as the drive is.
    std::error_code ec;
    // With ec passed, a failure here throws nothing; it shows when fopen fails and -1 is returned.
    std::filesystem::create_directories(rt::Settings::instance().driveC, ec);
    // Binary mode keeps the CR LF of fileWriteLine as it is written.
    std::FILE* f = std::fopen(rt::mapPath(windowsPath).c_str(), "wb");
    if (!f) return -1;
    OpenFiles& o = openFiles();
    int n = o.next++;
    o.files[n] = f;
    return n;
}

int fileWriteLine(int fileNumber, const std::string& line) {
    auto& files = openFiles().files;
    auto it = files.find(fileNumber);
    if (it == files.end()) return -1;
    std::string out = line + "\r\n";
    size_t n = std::fwrite(out.data(), 1, out.size(), it->second);
    std::fflush(it->second);
    // The line ending is left out of the result: "abc" puts out 5 bytes and returns 3, an empty
    // line returns 0, a short write -1.
    return n == out.size() ? static_cast<int>(line.size()) : -1;
}

} // namespace console
