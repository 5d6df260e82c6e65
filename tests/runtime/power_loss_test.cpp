// The intermediate file after a power loss at any moment. A VFS laid over the library's own watches
// the file and its journals as the program writes them: at every sync, before it is done, it copies
// them the way a disk might hold them at a power loss there, and each copy is opened afterwards.
//   lost:    every file as at its last sync (the writes since are lost);
//   written: every write arrived;
//   header:  as lost, but the writes since the last sync to the first sector of the rollback journal
//            (its header, which counts its records) arrived before the others, as a disk that
//            reorders writes within a batch may leave it.
// Every copy must be sound (integrity_check ok) and hold a prefix of the committed rows, at least
// those of the last piece of work committed before that sync. Besides, the journal's header is
// never rewritten in the same batch as the records it counts (the sync that synchronous=FULL puts
// between them).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "runtime/data/transaction.h"
#include "support/faults.h"
#include "support/testdb.h"

namespace fs = std::filesystem;

namespace {

constexpr int kHeaderBytes = 512;

struct Write {
    sqlite3_int64 at;
    std::string bytes;
};

// What the disk is known to hold of one file, and what was written to it since.
struct Tracked {
    bool durable = false; // the file is on disk as `synced` says (false: not there)
    std::string synced;
    std::vector<Write> batch;
    bool recordsInBatch = false; // a write past the header since the last sync
};

struct Watch {
    std::string base; // the main file's path
    std::map<std::string, Tracked> files;
    std::string copies; // folder of the copies
    int copiesMade = 0;
    long floorRows = 0;              // rows of the last piece of work committed
    std::map<int, long> floorOfCopy; // copy -> floorRows when it was made
    int headerAfterRecords = 0;      // batches that rewrote the header after records, without a sync
    sqlite3_vfs* real = nullptr;
} watch;

std::string contents(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void apply(std::string& image, const Write& w) {
    size_t end = static_cast<size_t>(w.at) + w.bytes.size();
    if (image.size() < end) image.resize(end, '\0');
    std::memcpy(&image[static_cast<size_t>(w.at)], w.bytes.data(), w.bytes.size());
}

bool isJournal(const std::string& path) { return path.size() > 8 && path.compare(path.size() - 8, 8, "-journal") == 0; }

// The three copies at a sync point.
void makeCopies() {
    for (const char* model : {"lost", "written", "header"}) {
        std::string dir = watch.copies + "/" + std::to_string(watch.copiesMade);
        fs::create_directories(dir);
        for (const auto& [path, t] : watch.files) {
            std::string suffix = path.substr(watch.base.size());
            std::string image;
            bool there;
            if (std::strcmp(model, "written") == 0) {
                there = fs::exists(path);
                image = there ? contents(path) : std::string();
            } else {
                there = t.durable;
                image = t.synced;
                if (std::strcmp(model, "header") == 0 && isJournal(path))
                    for (const Write& w : t.batch)
                        if (w.at < kHeaderBytes) {
                            apply(image, w);
                            there = true;
                        }
            }
            if (there) std::ofstream(dir + "/t.db" + suffix, std::ios::binary) << image;
        }
        watch.floorOfCopy[watch.copiesMade++] = watch.floorRows;
    }
}

struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
    std::string path;
    bool tracked;
};

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int shimClose(sqlite3_file* f) {
    ShimFile* s = reinterpret_cast<ShimFile*>(f);
    int rc = s->real->pMethods ? s->real->pMethods->xClose(s->real) : SQLITE_OK;
    sqlite3_free(s->real);
    s->path.~basic_string();
    return rc;
}
int shimRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return realOf(f)->pMethods->xRead(realOf(f), p, n, at); }
int shimWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    ShimFile* s = reinterpret_cast<ShimFile*>(f);
    if (s->tracked) {
        Tracked& t = watch.files[s->path];
        if (isJournal(s->path)) {
            if (at < 28 && t.recordsInBatch) ++watch.headerAfterRecords;
            if (at >= kHeaderBytes) t.recordsInBatch = true;
        }
        t.batch.push_back({at, std::string(static_cast<const char*>(p), static_cast<size_t>(n))});
    }
    return s->real->pMethods->xWrite(s->real, p, n, at);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) { return realOf(f)->pMethods->xTruncate(realOf(f), size); }
int shimSync(sqlite3_file* f, int flags) {
    ShimFile* s = reinterpret_cast<ShimFile*>(f);
    if (s->tracked) makeCopies();
    int rc = s->real->pMethods->xSync(s->real, flags);
    if (s->tracked) {
        Tracked& t = watch.files[s->path];
        t.durable = true;
        t.synced = contents(s->path);
        t.batch.clear();
        t.recordsInBatch = false;
    }
    return rc;
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int shimLock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int shimUnlock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int shimCheckReserved(sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); }
int shimControl(sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); }
int shimSector(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int shimDevice(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int shimShmMap(sqlite3_file* f, int i, int n, int e, void volatile** p) {
    return realOf(f)->pMethods->xShmMap(realOf(f), i, n, e, p);
}
int shimShmLock(sqlite3_file* f, int o, int n, int flags) { return realOf(f)->pMethods->xShmLock(realOf(f), o, n, flags); }
void shimShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int shimShmUnmap(sqlite3_file* f, int del) { return realOf(f)->pMethods->xShmUnmap(realOf(f), del); }

const sqlite3_io_methods kShimMethods = {
    2, shimClose, shimRead, shimWrite, shimTruncate, shimSync, shimFileSize, shimLock, shimUnlock, shimCheckReserved,
    shimControl, shimSector, shimDevice, shimShmMap, shimShmLock, shimShmBarrier, shimShmUnmap, nullptr, nullptr};

int shimOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    ShimFile* s = reinterpret_cast<ShimFile*>(f);
    s->base.pMethods = nullptr;
    s->real = static_cast<sqlite3_file*>(sqlite3_malloc(watch.real->szOsFile));
    std::memset(s->real, 0, static_cast<size_t>(watch.real->szOsFile));
    int rc = watch.real->xOpen(watch.real, name, s->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        sqlite3_free(s->real);
        return rc;
    }
    new (&s->path) std::string(name ? name : "");
    s->tracked = !s->path.empty() && s->path.rfind(watch.base, 0) == 0 &&
                 (s->path == watch.base || isJournal(s->path) || s->path == watch.base + "-wal");
    if (s->tracked) watch.files[s->path]; // known from its first open
    s->base.pMethods = &kShimMethods;
    return SQLITE_OK;
}
int shimDelete(sqlite3_vfs*, const char* name, int syncDir) {
    auto it = watch.files.find(name);
    if (it != watch.files.end()) it->second = Tracked{};
    return watch.real->xDelete(watch.real, name, syncDir);
}
int shimAccess(sqlite3_vfs*, const char* n, int flags, int* out) { return watch.real->xAccess(watch.real, n, flags, out); }
int shimFullPath(sqlite3_vfs*, const char* n, int size, char* out) { return watch.real->xFullPathname(watch.real, n, size, out); }
int shimRandom(sqlite3_vfs*, int n, char* out) { return watch.real->xRandomness(watch.real, n, out); }
int shimSleep(sqlite3_vfs*, int us) { return watch.real->xSleep(watch.real, us); }
int shimTime(sqlite3_vfs*, double* t) { return watch.real->xCurrentTime(watch.real, t); }
int shimError(sqlite3_vfs*, int n, char* out) { return watch.real->xGetLastError(watch.real, n, out); }

// The rows of a copy, or -1 when it is not sound or its rows are no prefix 1..n.
long soundRows(const std::string& dir, std::string& why) {
    sqlite3* db = nullptr;
    long n = -1;
    if (sqlite3_open_v2((dir + "/t.db").c_str(), &db, SQLITE_OPEN_READWRITE, "unix") == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            why = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        } else why = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        if (why == "ok") {
            // No table yet is no row; else the rows are 1..n, each with its full text.
            if (sqlite3_prepare_v2(db, "SELECT COUNT(*), COALESCE(MAX(a), 0), SUM(length(t) = 300) FROM korel_x", -1,
                                   &st, nullptr) != SQLITE_OK) {
                n = std::string(sqlite3_errmsg(db)).find("no such table") != std::string::npos ? 0 : -1;
                why = sqlite3_errmsg(db);
            } else if (sqlite3_step(st) == SQLITE_ROW) {
                long count = sqlite3_column_int64(st, 0), max = sqlite3_column_int64(st, 1),
                     whole = sqlite3_column_int64(st, 2);
                n = count == max && (count == 0 || whole == count) ? count : -1;
                if (n < 0) why = "rows " + std::to_string(count) + ", highest " + std::to_string(max);
            }
            sqlite3_finalize(st);
        }
    } else why = sqlite3_errmsg(db);
    sqlite3_close(db);
    return n;
}

TEST(PowerLoss, EveryCopyOfTheFileAtASyncPointIsSoundAndHoldsACommittedPrefix) {
    testdb::resetIntermediate();
    const std::string file = fs::canonical(testdb::sqliteFile("T4RXport")).string();
    watch = Watch{};
    watch.base = file;
    watch.copies = testdb::folder() + "/power-loss";
    fs::remove_all(watch.copies);
    watch.real = sqlite3_vfs_find("unix");
    ASSERT_NE(watch.real, nullptr);
    watch.files[file].durable = true;
    watch.files[file].synced = contents(file);
    sqlite3_vfs shim = *watch.real;
    shim.szOsFile = sizeof(ShimFile);
    shim.zName = "t4rx-power-loss";
    shim.pAppData = nullptr;
    shim.xOpen = shimOpen;
    shim.xDelete = shimDelete;
    shim.xAccess = shimAccess;
    shim.xFullPathname = shimFullPath;
    shim.xRandomness = shimRandom;
    shim.xSleep = shimSleep;
    shim.xCurrentTime = shimTime;
    shim.xGetLastError = shimError;
    shim.xCurrentTimeInt64 = nullptr;
    shim.iVersion = 1;
    ASSERT_EQ(sqlite3_vfs_register(&shim, 1), SQLITE_OK);
    {
        // A small run: the table made, rows written with the commits of an interval (the log) and
        // pieces of work ended (back to the rollback journal), then more DDL.
        rt::Transaction t;
        testdb::connectIntermediate(t);
        ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
        t.executeImmediate("CREATE TABLE korel_x (a INTEGER PRIMARY KEY, t VARCHAR(300))");
        ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
        const std::string text = std::string(300, 'x');
        for (int a = 1; a <= 24; ++a) {
            t.execute("INSERT INTO korel_x VALUES (?, ?)", {rt::Value(a), rt::Value(text)});
            ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
            if (a % 8 == 0) {
                t.commit();
                watch.floorRows = a;
            } else if (a % 3 == 0) t.commitAndContinue();
            ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
        }
        t.executeImmediate("CREATE INDEX korel_x_t ON korel_x (t)");
        ASSERT_EQ(t.SQLCode, 0) << t.SQLErrText;
    }
    sqlite3_vfs_register(watch.real, 1);
    sqlite3_vfs_unregister(&shim);

    EXPECT_EQ(watch.headerAfterRecords, 0) << "the journal's header rewritten in the batch of its records";
    ASSERT_GT(watch.copiesMade, 30) << "sync points of the run";
    int unsound = 0;
    for (int k = 0; k < watch.copiesMade; ++k) {
        std::string why;
        std::string dir = watch.copies + "/" + std::to_string(k);
        long n = soundRows(dir, why);
        if (n < 0 || n < watch.floorOfCopy[k]) {
            ++unsound;
            ADD_FAILURE() << "copy " << k << " (" << (k % 3 == 0 ? "lost" : k % 3 == 1 ? "written" : "header")
                          << "): " << why << ", rows " << n << ", committed before it " << watch.floorOfCopy[k];
        }
    }
    EXPECT_EQ(unsound, 0) << "of " << watch.copiesMade << " copies";
    RecordProperty("copies", watch.copiesMade);
}

} // namespace
