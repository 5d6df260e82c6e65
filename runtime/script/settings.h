#pragma once
// The program's own settings (not the operator's registry values): where the Windows paths of the
// system live on this disk, which program a Run of a Windows command starts, and how long a
// connection waits for its database.
// File: $T4RX_CONFIG if set, else ~/.config/Korel/t4rx.ini. GUI thread only.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/transaction.h"

namespace rt {

struct Settings {
    // Folder that stands for the drive "C:\" (and for a path without a drive, such as
    // "\Korel\T4RXport\T4RXport.Db"). Default: ~/.local/share/Korel/C.
    std::string driveC;
    // Run: a command's program name (without regard to case) -> the absolute program and its fixed
    // arguments, which replace the Windows command line whole. Default: "shutdown.exe" ->
    // "/sbin/shutdown -h now".
    std::map<std::string, std::vector<std::string>> programs;
    // [connection] login_timeout, statement_timeout, busy_timeout, lock_timeout: seconds (defaults
    // 15, 60, 5, 30; the lock timeout is kept below the statement timeout);
    // journal: how a SQLite file is written, rollback (never the write-ahead log), wal (the log
    // wherever it can be taken) or auto (the default: the log, except on a network file system);
    // postgresql: how a data source of PostgreSQL's ODBC driver is reached, libpq (the default:
    // PostgreSQL's own client library) or odbc (the driver).
    // load() puts them in force for every later CONNECT.
    ConnectionLimits connection;

    static Settings& instance();
    void load();                         // from the file named above; missing keys keep their defaults
    void loadFrom(const std::string& file);
};

// "C:\Xport_East_27-12-2026.Txt" -> "<driveC>/Xport_East_27-12-2026.Txt"; backslashes become
// folder separators, and a drive letter other than C is a folder of its own beside driveC.
std::string mapPath(std::string_view windowsPath);

// A file-name part made safe: path separators, ':' and the other characters that a file name
// cannot hold become '_', so the part cannot leave its folder.
std::string safeFileNamePart(std::string_view part);

// The program and arguments that Run starts for a Windows command line; empty when the command is
// neither mapped nor an absolute path.
std::vector<std::string> resolveCommand(std::string_view command);

} // namespace rt
