/*
 * Resolves a Driver entry to a file on disk and tells from that file's names which driver it is.
 * driverLibrary gets a library name from the entry, through odbcinst.ini where the entry holds no
 * '/', and a bare name is then tried in the folders of loaderFolders. The two tests at the end
 * share libraryNamed, which falls back on the SONAME that soname reads from the ELF tables. No
 * state is kept between calls, and a failed lookup shows as an empty string or false.
 */
#include "runtime/data/odbc_driver.h"

#include <dlfcn.h>
#include <elf.h>
#include <odbcinst.h>
#include <sql.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "runtime/core/builtins.h"

// Exported by the driver manager's installer library, though its public header leaves them out:
// the folder and the name of odbcinst.ini ($ODBCSYSINI, $ODBCINSTINI) as the driver manager reads it.
extern "C" char* odbcinst_system_file_path(char* buffer);
extern "C" char* odbcinst_system_file_name(char* buffer);

namespace rt {
namespace {

namespace fs = std::filesystem;

// A missing section or key yields the "" default, so the caller cannot tell it from an empty
// entry.
std::string registered(const std::string& driver, const char* key) {
    char buf[4096] = {0};
    int n = SQLGetPrivateProfileString(driver.c_str(), key, "", buf, sizeof buf, "odbcinst.ini");
    return n > 0 ? std::string(buf) : std::string();
}

// The folders the driver manager's loader searches for a library named without one, in its order.
std::vector<std::string> loaderFolders() {
    std::vector<std::string> out;
    Dl_info info{};
    // The address of one of the driver manager's own functions leads to the file it was loaded
    // from, hence to its folder.
    if (dladdr(reinterpret_cast<void*>(&SQLConnect), &info) && info.dli_fname) {
        fs::path manager = fs::path(info.dli_fname).parent_path();
        out.push_back((manager / "odbc").string()); // the drivers' folder the driver manager was built with
        out.push_back(manager.string());
    }
    for (const char* var : {"LTDL_LIBRARY_PATH", "LD_LIBRARY_PATH"}) {
        const char* v = std::getenv(var);
        for (std::string rest = v ? v : ""; !rest.empty();) {
            size_t colon = rest.find(':');
            // An empty element is skipped, while npos counts as true and takes the last piece
            // whole: "/a::/b" gives "/a", then "/b".
            if (colon) out.push_back(rest.substr(0, colon));
            rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        }
    }
    // The dynamic loader's own: the folders of ld.so.conf and its included files, then its defaults.
    std::vector<fs::path> conf = {"/etc/ld.so.conf"};
    // With ec, a missing folder gives an empty range instead of an exception.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/etc/ld.so.conf.d", ec))
        if (e.path().extension() == ".conf") conf.push_back(e.path());
    for (const fs::path& file : conf) {
        std::ifstream in(file);
        // Only lines starting with '/' name a folder; this passes over comments and include
        // directives, the latter covered by the ld.so.conf.d files gathered above.
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] == '/') out.push_back(line.substr(0, line.find_first_of(" \t#")));
    }
    for (const char* d : {"/lib", "/usr/lib"}) out.emplace_back(d);
    return out;
}

// The SONAME of an ELF shared object, "" when the file is none or has none.
std::string soname(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    Elf64_Ehdr eh{};
    // The section header size must match because the table is read below straight into an array of
    // Elf64_Shdr.
    if (!f.read(reinterpret_cast<char*>(&eh), sizeof eh) || std::string_view(reinterpret_cast<const char*>(eh.e_ident), SELFMAG) != ELFMAG ||
        eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_shentsize != sizeof(Elf64_Shdr))
        return {};
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    f.seekg(static_cast<std::streamoff>(eh.e_shoff));
    if (!f.read(reinterpret_cast<char*>(sections.data()), static_cast<std::streamsize>(eh.e_shnum * sizeof(Elf64_Shdr))))
        return {};
    for (const Elf64_Shdr& s : sections) {
        // The sh_link of a dynamic section is the index of its string table, so it is checked
        // before it is used as one.
        if (s.sh_type != SHT_DYNAMIC || s.sh_link >= sections.size()) continue;
        std::vector<Elf64_Dyn> dyn(s.sh_size / sizeof(Elf64_Dyn));
        f.seekg(static_cast<std::streamoff>(s.sh_offset));
        if (!f.read(reinterpret_cast<char*>(dyn.data()), static_cast<std::streamsize>(dyn.size() * sizeof(Elf64_Dyn))))
            return {};
        const Elf64_Shdr& strings = sections[s.sh_link];
        for (const Elf64_Dyn& d : dyn) {
            if (d.d_tag != DT_SONAME || d.d_un.d_val >= strings.sh_size) continue;
            // Filled with NULs beforehand, so a read cut short by the end of the file still leaves
            // a terminated name.
            std::string name(256, '\0');
            f.seekg(static_cast<std::streamoff>(strings.sh_offset + d.d_un.d_val));
            f.read(name.data(), static_cast<std::streamsize>(name.size()));
            return name.substr(0, name.find('\0'));
        }
    }
    return {};
}

} // namespace

// An empty named means that no library is registered; a filled named with an empty path means that
// its file was not found.
DriverLibrary driverLibrary(const std::string& driverEntry) {
    DriverLibrary lib;
    char path[FILENAME_MAX] = {0}, name[FILENAME_MAX] = {0};
    lib.registry = std::string(odbcinst_system_file_path(path)) + "/" + odbcinst_system_file_name(name);
    if (driverEntry.find('/') != std::string::npos) lib.named = driverEntry;
    else if (!driverEntry.empty()) {
        lib.named = registered(driverEntry, "Driver64");
        if (lib.named.empty()) lib.named = registered(driverEntry, "Driver");
    }
    std::error_code ec;
    if (lib.named.find('/') != std::string::npos) {
        if (fs::is_regular_file(lib.named, ec)) lib.path = lib.named;
    } else if (!lib.named.empty()) {
        // The first folder holding the file wins, so the order of loaderFolders decides between
        // copies.
        for (const std::string& folder : loaderFolders())
            if (fs::is_regular_file(folder + "/" + lib.named, ec)) {
                lib.path = folder + "/" + lib.named;
                break;
            }
    }
    return lib;
}

namespace {

// The word must be in lower case, since only the names are folded. A path that does not resolve,
// the empty one included, gives false, and the ELF file is opened only when the file name does not
// match.
bool libraryNamed(const std::string& path, const char* word) {
    std::error_code ec;
    fs::path file = fs::canonical(path, ec);
    if (ec) return false;
    return lower(file.filename().string()).find(word) != std::string::npos ||
           lower(soname(file.string())).find(word) != std::string::npos;
}

} // namespace

bool isSqliteLibrary(const std::string& path) { return libraryNamed(path, "sqlite"); }

// The shared stem matches both psqlodbca.so and psqlodbcw.so.
bool isPostgresLibrary(const std::string& path) { return libraryNamed(path, "psqlodbc"); }

} // namespace rt
