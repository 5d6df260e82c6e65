#pragma once
// The log file of a transfer run: its name, its four header lines, and the file numbers it is
// written through (FileOpen/FileWrite). A file stays open under its number until the program
// ends, and each line is handed to the system when it is written. GUI thread only.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace console {

using TimePoint = std::chrono::system_clock::time_point;

// The clock of the log names and headers; tests set a fixed one, an empty function restores the
// system clock.
void setLogClock(std::function<TimePoint()> clock);
TimePoint logNow();

// "C:\Xport_" (export) or "C:\Mport_" (import), the district name, "_", the date as
// "05January2011", ".Txt". The district name is made safe as a file-name part, so that no
// character of it can move the file out of its folder.
std::string logFileName(bool isExport, const std::string& districtName, TimePoint t);

// The four header lines: "Data Exported on " / "Data Imported on ", "05, January, 2011 14:03",
// " by ", the trimmed user name directly followed by the trimmed connect string; an empty line;
// "Database Version : " + dbver; an empty line.
std::vector<std::string> logHeader(bool isExport, TimePoint t, const std::string& user,
                                   const std::string& connectString, const std::string& dbver);

// FileOpen for writing, replacing a file of the same name: the number (> 0) of the open file under
// the mapped "C:\" folder, or -1 when it cannot be opened; reason, when given, then receives why in
// the system's words ("Permission denied").
int fileOpenReplace(const std::string& windowsPath, std::string* reason = nullptr);
// FileWrite: the line and CR LF, handed to the system at once (nothing waits in a buffer). Returns
// the bytes written, or -1 when the number is not open or the line could not be written. A file that
// failed a line takes no more: it keeps the lines before, whole, so that the log never reads on past
// a gap.
int fileWriteLine(int fileNumber, const std::string& line);
// Whether every line given to the number is on the disk: syncs the file and returns "" or, in the
// system's words ("No space left on device"), why the first write or sync that failed did. "" for
// a number that is not open.
std::string fileFault(int fileNumber);

// What an end box says of a log that could not be written: "The log file C:\Xport_...Txt could not
// be written: " + reason + ".".
std::string logFaultText(const std::string& windowsPath, const std::string& reason);

} // namespace console
