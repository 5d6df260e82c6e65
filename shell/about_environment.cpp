#include "about_environment.h"

#include <QLibraryInfo>
#include <QVersionNumber>

#include <cstdlib>

#include "runtime/script/environment.h"

namespace shell {
namespace {

// The position is the code that cpuTypeOf returns, such as 3 for Pentium and 10 for PowerPC, so
// reordering entries changes what is shown.
const char* const kCpuTexts[] = {"286",   "386",   "486",   "Pentium", "Alpha", "MIPS", "68000",
                                 "68020", "68030", "68040", "PowerPC", "Sparc", "HPPA", "RS6000"};
// Indexed by the result of osTypeOf: "darwin" gives 2 and so MacIntosh.
const char* const kOsTexts[] = {"Windows", "Windows NT", "MacIntosh", "Solaris 2", "HPUX", "AIX", "OSF1"};
const char* const kRuntimeTexts[] = {"Enterprise", "Desktop"};

// N is deduced from the array, so the bound follows the table's size. A code outside it, -1
// included, gives null.
template <size_t N> const char* lookup(const char* const (&table)[N], int v) {
    return v >= 0 && static_cast<size_t>(v) < N ? table[v] : nullptr;
}

std::string revisions(int major, int minor, int fixes) {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(fixes);
}

} // namespace

// The two Intel names must match exactly, while the mips, power, sparc and hppa families match by
// prefix, so "mips64" gives 5.
int cpuTypeOf(const std::string& a) {
    if (a == "i386" || a == "x86_64") return 3;
    if (a == "alpha") return 4;
    if (a.rfind("mips", 0) == 0) return 5;
    if (a.rfind("power", 0) == 0) return 10;
    if (a.rfind("sparc", 0) == 0) return 11;
    if (a.rfind("hppa", 0) == 0) return 12;
    return -1;
}

int osTypeOf(const std::string& k) {
    if (k == "winnt") return 1;
    if (k == "darwin") return 2;
    if (k == "solaris") return 3;
    if (k == "hpux") return 4;
    if (k == "aix") return 5;
    return -1;
}

void revisionsOf(const std::string& version, int& major, int& minor, int& fixes) {
    int* parts[] = {&major, &minor, &fixes};
    major = minor = fixes = 0;
    const char* p = version.c_str();
    // Each round reads one number and goes on only past a dot. "5.15-rc1" gives 5 and 15, then
    // stops at the hyphen with fixes still 0; text without a leading number leaves all three at 0.
    for (int* part : parts) {
        char* end = nullptr;
        long v = std::strtol(p, &end, 10);
        if (end == p) break;
        *part = static_cast<int>(v);
        if (*end != '.') break;
        p = end + 1;
    }
}

AboutRecord readAboutRecord() {
    rt::Environment env;
    rt::getEnvironment(env); // not examined: the fields show what the record holds
    AboutRecord r;
    r.cpuType = cpuTypeOf(env.cpuType);
    r.osType = osTypeOf(env.osName);
    revisionsOf(env.osVersion, r.osMajor, r.osMinor, r.osFixes);
    QVersionNumber qt = QLibraryInfo::version();
    r.runtimeType = 0;
    r.runtimeMajor = qt.majorVersion();
    r.runtimeMinor = qt.minorVersion();
    r.runtimeFixes = qt.microVersion();
    r.numberOfColors = env.numberOfColors;
    r.screenHeight = env.screenHeight;
    r.screenWidth = env.screenWidth;
    return r;
}

AboutTexts aboutTexts(const AboutRecord& r) {
    AboutTexts t;
    if (const char* c = lookup(kCpuTexts, r.cpuType)) t.cpu = c;
    std::string tempos;
    if (const char* o = lookup(kOsTexts, r.osType)) tempos = o;
    // An unknown system leaves tempos empty, so the text begins with the space, as in " 6.1.0".
    t.os = tempos + " " + revisions(r.osMajor, r.osMinor, r.osFixes);
    if (const char* e = lookup(kRuntimeTexts, r.runtimeType)) tempos = e;
    t.runtime = tempos + " " + revisions(r.runtimeMajor, r.runtimeMinor, r.runtimeFixes);
    t.colors = std::to_string(r.numberOfColors);
    t.height = std::to_string(r.screenHeight);
    t.width = std::to_string(r.screenWidth);
    return t;
}

} // namespace shell
