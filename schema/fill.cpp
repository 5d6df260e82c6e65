// The synthetic state: codes, then every table's rows through prepared parameter-array inserts.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>

#include "statedata.h"

namespace statedata {
namespace {

using schema::ColumnLayout;
using schema::TableLayout;

constexpr size_t kBatch = 500;
// Parameters of one INSERT: well under the 7498 the PostgreSQL driver can have a server describe
// when it prepares on the server (4 bytes each, in a reply the client library takes up to 30000
// bytes long), and more gain nothing.
constexpr size_t kMaxParameters = 1000;
// Every place code starts with this: district 1 is 0901, and its first block is 090101.
const char* const kState = "09";

// A small deterministic generator (xorshift), so a seed gives the same state on every machine.
class Rng {
public:
    // An xorshift state of 0 would yield 0 for ever. A 32-bit seed cannot cancel the upper half of
    // the constant, so the state is never 0. The first number is thrown away to mix the seed in.
    explicit Rng(unsigned seed) : s_(0x9E3779B97F4A7C15ull ^ seed) { next(); }
    uint64_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return s_;
    }
    // Both ends are included: range(1, 12) adds a remainder of 0 to 11 to 1. hi must not be below
    // lo; at hi = lo - 1 the divisor would be 0.
    int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1)); }

private:
    uint64_t s_;
};

// Characters of UTF-8 text, and the bytes of its first n characters.
size_t characters(std::string_view s) {
    size_t n = 0;
    // A byte of the form 10xxxxxx continues a character and is not counted, so a Devanagari letter
    // of three bytes adds 1.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}
size_t bytesOfFirst(std::string_view s, size_t n) {
    // Stops at the byte that starts character n + 1, so a character is never split. For one
    // Devanagari letter followed by "a" and n = 1, bytes 1 and 2 are passed over and byte 3 ends
    // the loop, giving 3. A text of n characters or fewer gives its whole size.
    size_t i = 0;
    for (size_t seen = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && seen++ == n) break;
    return i;
}

// Words of Devanagari as the names of schools, places and people are written in the state.
const char* const kDevanagari[] = {
    "राजकीय",                         // rajakiya
    "प्राथमिक",             // prathamik
    "विद्यालय",             // vidyalaya
    "कन्या",                               // kanya
    "उच्च",                                     // uchch
    "माध्यमिक",             // madhyamik
    "ग्राम",                               // gram
    "श्रीमती",                   // shrimati
    "सरस्वती",                   // saraswati
    "नगर",                                           // nagar
};

// Devanagari words, from the word `first` on, of exactly `width` characters (cut inside a word
// when the width ends there; never ending in a blank).
std::string devanagari(size_t width, size_t first) {
    std::string s;
    for (size_t w = first; characters(s) < width; ++w) s += std::string(s.empty() ? "" : " ") + kDevanagari[w % 10];
    s.resize(bytesOfFirst(s, width));
    // Swapping the blank for a full stop keeps the width, while a trailing blank could be taken
    // for the padding of a char column. With width 7 from word 0, the word has 6 characters (vowel
    // signs count too), so the cut falls on the blank after it.
    if (!s.empty() && s.back() == ' ') s.back() = '.';
    return s;
}

// Appends n to the parent's code, padded with zeros: code("0901", 2, 3) gives 0901002. A number
// with more digits than asked would lengthen the code, so callers keep n in range.
std::string code(const std::string& parent, int n, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", digits, n);
    return parent + buf;
}

// One place of the state: the codes that a row of a table refers to.
struct Place {
    // The codes nest by prefix, and placeOfCode() relies on their lengths: dist has 4 digits, blk
    // 6, vil 9, hab and sch 11. clu adds 4 digits to blk (10 in all) and pan adds 3 (9); city, mun
    // and cons add 3 to dist (7).
    std::string dist, blk, vil, clu, pan, hab, sch, city, mun, cons;
    std::string key; // the code the row is keyed by
};

// Made once by makeCodes() and then only read. A Plan points into these vectors, so they must stay
// unchanged while tables are filled.
struct Codes {
    std::vector<std::string> districts, blocks, villages, clusters, panchayats, habitations, cities, municipalities,
        constituencies;
    std::vector<Place> schools, habitationPlaces;
    std::map<std::string, Place> byBlock, byVillage, byDistrict; // a representative place of each
};

// Lays out just enough villages for three schools each. For 10 schools and no wanted district
// count there are 2 districts of 3 blocks; 4 villages are needed, which rounds up to 1 per block,
// 6 in all. The first four villages then get 3, 3, 3 and 1 schools. The limits of 99 districts and
// 999 villages per block keep the numbers within their two and three digits.
Codes makeCodes(int schools, int wanted) {
    Codes c;
    const int districts = std::clamp(wanted > 0 ? wanted : (schools + 999) / 1000, 2, 99);
    const int blocksPerDistrict = 3;
    const int villagesNeeded = std::max(1, (schools + 2) / 3);
    const int villagesPerBlock = std::clamp((villagesNeeded + districts * blocksPerDistrict - 1) / (districts * blocksPerDistrict), 1, 999);
    int made = 0;
    for (int d = 1; d <= districts; ++d) {
        std::string dist = code(kState, d, 2);
        c.districts.push_back(dist);
        Place dp;
        dp.dist = dist;
        for (int k = 1; k <= 2; ++k) {
            c.cities.push_back(code(dist, k, 3));
            c.municipalities.push_back(code(dist, k, 3));
            c.constituencies.push_back(code(dist, k, 3));
        }
        dp.city = dp.mun = dp.cons = code(dist, 1, 3);
        for (int b = 1; b <= blocksPerDistrict; ++b) {
            std::string blk = code(dist, b, 2);
            c.blocks.push_back(blk);
            for (int v = 0; v < villagesPerBlock; ++v) {
                std::string vil = code(blk, v + 1, 3);
                // Five villages in a row share a clu and four share a pan. Village index 7 gets
                // number 2 for both (7 / 5 + 1 and 7 / 4 + 1). Each code enters its list once, at
                // the first village of its group.
                std::string clu = code(blk, v / 5 + 1, 4);
                std::string pan = code(blk, v / 4 + 1, 3);
                if (v % 5 == 0) c.clusters.push_back(clu);
                if (v % 4 == 0) c.panchayats.push_back(pan);
                c.villages.push_back(vil);
                Place p = dp;
                p.blk = blk;
                p.vil = vil;
                p.clu = clu;
                p.pan = pan;
                p.hab = code(vil, 1, 2);
                for (int h = 1; h <= 2; ++h) {
                    Place hp = p;
                    hp.hab = hp.key = code(vil, h, 2);
                    c.habitations.push_back(hp.hab);
                    c.habitationPlaces.push_back(hp);
                }
                // made runs on across villages, blocks and districts, so the schools fill the
                // villages in order and stop at the number asked for.
                for (int s = 1; s <= 3 && made < schools; ++s, ++made) {
                    Place sp = p;
                    sp.sch = sp.key = code(vil, s, 2);
                    c.schools.push_back(sp);
                }
                // emplace() keeps the first entry for a key, so a block is represented by its
                // first village and a district by the first village of its first block.
                c.byVillage.emplace(vil, p);
                c.byBlock.emplace(blk, p);
                c.byDistrict.emplace(dist, p);
            }
        }
    }
    return c;
}

// Buffers of one table's INSERT, column by column, sent a batch at a time as one INSERT of many rows
// (the PostgreSQL driver sends a parameter array one row per round trip; both drivers take a
// many-row INSERT faster).
class Inserter {
public:
    Inserter(rt::Transaction& t, const TableLayout& table) : t_(t) {
        const size_t n = table.columns.size();
        // The rows per INSERT are chosen so that rows times columns stays within kMaxParameters.
        // 10 columns give 100 rows, 300 columns give 3, and one or two columns reach the limit of
        // kBatch. At least one row is sent however wide the table is.
        batch_ = std::clamp<size_t>(kMaxParameters / n, 1, kBatch);
        head_ = "INSERT INTO " + schema::upper(table.name) + " (";
        for (size_t i = 0; i < n; ++i) head_ += (i ? ", " : "") + schema::upper(table.columns[i].name);
        head_ += ") VALUES ";
        cols_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            Col& c = cols_[i];
            schema::TypeParts p = schema::splitType(table.columns[i].type);
            c.ind.assign(batch_, SQL_NULL_DATA);
            c.length = p.length;
            c.scale = p.scale;
            if (p.base == "varchar" || p.base == "char") {
                c.kind = Col::Text;
                c.bytes = c.length * 4 + 1; // the widest UTF-8 encoding of length characters
                c.text.assign(batch_ * c.bytes, '\0');
            } else if (p.base == "numeric") {
                c.kind = Col::Number;
                c.ints.assign(batch_, 0);
            } else {
                c.kind = Col::Date;
                c.dates.assign(batch_, SQL_TIMESTAMP_STRUCT{});
            }
        }
        // Comes last because binding stores the addresses of the buffers sized above; from here on
        // they must not be resized. If it fails, ok() is false and error() says why.
        full_ = prepare(batch_);
    }
    bool ok() const { return static_cast<bool>(full_); }
    const std::string& error() const { return error_; }
    void setError(std::string e) { error_ = std::move(e); }
    long rows() const { return rows_; }

    // The setters write to row n_ of column i. Nothing is cleared between batches, so each column
    // has to be set or nulled in every row, or a value of an earlier batch is sent again. The
    // setter must also match the kind of the column, as only the buffer of that kind has been
    // allocated.
    void setNull(size_t i) { cols_[i].ind[n_] = SQL_NULL_DATA; }
    // A text of at most the column's width in characters (a longer one is cut at a character).
    void setText(size_t i, std::string_view v) {
        Col& c = cols_[i];
        // The limit counts characters, not bytes. A column of 10 characters has a buffer of 41
        // bytes, which holds 10 characters of 4 bytes and the terminator.
        size_t len = bytesOfFirst(v, static_cast<size_t>(c.length));
        std::memcpy(&c.text[n_ * c.bytes], v.data(), len);
        c.text[n_ * c.bytes + len] = '\0';
        c.ind[n_] = static_cast<SQLLEN>(len);
    }
    void setNumber(size_t i, long long v) {
        cols_[i].ints[n_] = v;
        cols_[i].ind[n_] = 0;
    }
    void setDate(size_t i, int y, int m, int d) {
        SQL_TIMESTAMP_STRUCT& ts = cols_[i].dates[n_];
        // Clearing the structure first sets the time of day to midnight.
        ts = SQL_TIMESTAMP_STRUCT{};
        ts.year = static_cast<SQLSMALLINT>(y);
        ts.month = static_cast<SQLUSMALLINT>(m);
        ts.day = static_cast<SQLUSMALLINT>(d);
        cols_[i].ind[n_] = sizeof(SQL_TIMESTAMP_STRUCT);
    }
    // The row set so far is complete; sends the batch when it is full.
    bool endRow() {
        ++n_;
        // After this call there is room for another row, unless the flush failed; then filling has
        // to stop.
        return n_ < batch_ || flush();
    }
    bool flush() {
        if (n_ == 0) return true;
        // partial is declared out here so that it outlives execute(). It is bound to the same
        // buffers from row 0 on, so no value has to be copied. With batches of 100, a table of 250
        // rows sends two full ones and prepares one more INSERT of 50 rows.
        std::unique_ptr<rt::Statement> partial;
        rt::Statement* st = full_.get();
        if (n_ < batch_) {
            partial = prepare(n_); // the last, shorter batch of the table
            if (!partial) return false;
            st = partial.get();
        }
        if (rt::odbc::Diag d = st->execute(); !d.ok()) {
            error_ = d.text();
            return false;
        }
        rows_ += static_cast<long>(n_);
        // Only the counter goes back; full_ keeps its bindings and reads the same buffers again
        // for the next batch.
        n_ = 0;
        return true;
    }

private:
    struct Col {
        enum Kind { Text, Number, Date } kind = Text;
        int length = 0, scale = 0;
        size_t bytes = 0; // of one text value's buffer
        std::vector<char> text;
        std::vector<long long> ints;
        std::vector<SQL_TIMESTAMP_STRUCT> dates;
        // One entry per row: SQL_NULL_DATA for a null, otherwise the byte length for texts.
        std::vector<SQLLEN> ind;
    };

    // An INSERT of `rows` rows, bound to the first rows of the buffers.
    std::unique_ptr<rt::Statement> prepare(size_t rows) {
        const size_t n = cols_.size();
        std::string sql = head_;
        for (size_t r = 0; r < rows; ++r) {
            sql += r ? ", (" : "(";
            for (size_t i = 0; i < n; ++i) sql += i ? ", ?" : "?";
            sql += ")";
        }
        std::unique_ptr<rt::Statement> st = t_.prepare(sql);
        if (!st) {
            error_ = t_.SQLErrText;
            return st;
        }
        for (size_t r = 0; r < rows; ++r)
            for (size_t i = 0; i < n; ++i) {
                Col& c = cols_[i];
                // The buffers run by column but the markers run by row. With 3 columns, the second
                // column of the second row (r = 1, i = 1) is parameter 5.
                SQLUSMALLINT no = static_cast<SQLUSMALLINT>(r * n + i + 1);
                rt::odbc::Diag d;
                if (c.kind == Col::Text)
                    d = st->bindParameter(no, SQL_C_CHAR, SQL_CHAR, c.length, 0, &c.text[r * c.bytes],
                                          static_cast<SQLLEN>(c.bytes), &c.ind[r]);
                else if (c.kind == Col::Number)
                    d = st->bindParameter(no, SQL_C_SBIGINT, SQL_NUMERIC, c.length, c.scale, &c.ints[r], 0, &c.ind[r]);
                else
                    d = st->bindParameter(no, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0, &c.dates[r], 0,
                                          &c.ind[r]);
                if (!d.ok()) {
                    error_ = d.text();
                    return {};
                }
            }
        return st;
    }

    rt::Transaction& t_;
    size_t batch_ = kBatch;
    std::string head_;
    std::unique_ptr<rt::Statement> full_;
    std::vector<Col> cols_;
    // The number of complete rows in the buffers, and so also the index of the row being set.
    size_t n_ = 0;
    long rows_ = 0;
    std::string error_;
};

// The values a further key column takes for each row of the school, habitation, year...
std::vector<std::string> keyValues(const std::string& table, const std::string& col) {
    auto range = [](int lo, int hi) {
        std::vector<std::string> v;
        for (int i = lo; i <= hi; ++i) v.push_back(std::to_string(i));
        return v;
    };
    // The rules go from special to general, and the first match wins. casteid runs from 0 to 3 in
    // this table but from 1 to 3 in others, and tchcat_id stops at 2 because its own rule comes
    // before the one for names ending in _id. More values here multiply the rows of every table
    // with that key.
    if (table == "korel_enragebycaste") {
        if (col == "ageid") return range(5, 6);
        if (col == "casteid") return range(0, 3); // 0: all castes together
    }
    if (table == "korel_varsettings" && col == "var_id") return {"V1", "V2", "V3"};
    if (col == "varid") return range(1, 4);
    if (col == "casteid") return range(1, 3);
    if (col == "slno") return range(1, 3);
    if (col == "tchcat_id") return range(1, 2);
    if (col == "seqno") return range(1, 1);
    if (col == "table_id") return range(1, 3);
    if (col == "entity_id") return range(1, 4);
    if (col == "var_level") return range(1, 2);
    if (col == "var_no") return range(1, 5);
    if (col.size() > 3 && col.compare(col.size() - 3, 3, "_id") == 0) return range(1, 5); // lookups, tchcat_id
    return range(1, 2); // itemidgroup, itemid, disability_type, gradeprupr, incent_type, medium, codeid
}

// What a table's rows are keyed by.
enum class Kind { School, Habitation, District11, Year, Code, Lookup };

struct Plan {
    Kind kind = Kind::Lookup;
    bool yearly = false;
    std::vector<std::string> extraKeys; // key columns beyond the place and the year
    // Set for Kind::Code only, and null there when the table has no list; run() then takes
    // korel_school from the schools and reports an error for others.
    const std::vector<std::string>* codes = nullptr;
};

// Reads from the key what one row stands for. A key of schcd, ac_year and itemid gives
// Kind::School, yearly, with itemid as the one extra key. first skips the leading column when the
// place's own code fills it; otherwise that column is an extra key too, unless it is ac_year. The
// key must not be empty.
Plan planFor(const TableLayout& t, const Codes& c) {
    Plan p;
    const std::string& k0 = t.key.front();
    p.yearly = std::find(t.key.begin(), t.key.end(), "ac_year") != t.key.end();
    size_t first = 0;
    if (p.yearly) {
        if (k0 == "schcd" || k0 == "schcode") p.kind = Kind::School, first = 1;
        else if (k0 == "bvhcode") p.kind = Kind::Habitation, first = 1;
        else if (k0 == "distcd") p.kind = Kind::District11, first = 1;
        else p.kind = Kind::Year;
    } else if (t.key.size() == 1 && t.name != "korel_entitytablemaster" && k0.find("_id") == std::string::npos) {
        p.kind = Kind::Code;
        // Pointers to members let this static table serve whichever Codes object is passed in.
        static const std::map<std::string, std::vector<std::string> Codes::*> lists = {
            {"korel_district", &Codes::districts},   {"korel_block", &Codes::blocks},
            {"korel_edublock", &Codes::blocks},      {"korel_cluster", &Codes::clusters},
            {"korel_village", &Codes::villages},     {"korel_habitation", &Codes::habitations},
            {"korel_panchayat", &Codes::panchayats}, {"korel_city", &Codes::cities},
            {"korel_municipality", &Codes::municipalities}, {"korel_constituency", &Codes::constituencies}};
        auto it = lists.find(t.name);
        p.codes = it == lists.end() ? nullptr : &(c.*(it->second));
        first = 1;
    }
    for (size_t i = first; i < t.key.size(); ++i)
        if (t.key[i] != "ac_year") p.extraKeys.push_back(t.key[i]);
    return p;
}

// Writes one table.
class TableFiller {
public:
    TableFiller(Inserter& ins, const TableLayout& t, const Codes& codes, const Options& o, Rng& rng)
        : ins_(ins), t_(t), codes_(codes), opt_(o), rng_(rng) {
        // Years of the form 2009-10 sort correctly as text. The list must not be empty, which
        // fillState() checks first. If the earliest year is before 2005-06, initYear_ is that year
        // too.
        firstYear_ = *std::min_element(o.years.begin(), o.years.end());
        initYear_ = std::min<std::string>("2005-06", firstYear_);
    }

    bool run() {
        Plan p = planFor(t_, codes_);
        // A table without a year still needs one pass of the loop below; the blank year is never
        // written, as such a table has no ac_year in its key.
        std::vector<std::string> years = p.yearly ? opt_.years : std::vector<std::string>{""};
        std::vector<Place> places;
        switch (p.kind) {
        case Kind::School: places = codes_.schools; break;
        case Kind::Habitation: places = codes_.habitationPlaces; break;
        case Kind::District11:
            for (const auto& d : codes_.districts) {
                Place pl = codes_.byDistrict.at(d);
                // Seven zeros bring the 4 digits of a district to 11, the length of a school code:
                // 0901 becomes 09010000000.
                pl.key = d + "0000000";
                places.push_back(pl);
            }
            break;
        case Kind::Code:
            if (t_.name == "korel_school") {
                places = codes_.schools;
                break;
            }
            if (!p.codes) {
                ins_.setError("no codes are made for this code table");
                return false;
            }
            for (const auto& cd : *p.codes) places.push_back(placeOfCode(cd));
            break;
        case Kind::Year:
        // One empty place gives one pass of the loop, so the rows come from the years and the
        // extra keys alone.
        case Kind::Lookup: places.push_back(Place{}); break;
        }
        // Builds every combination of the extra key values. It starts with one empty combination,
        // so a table without extra keys still gets one row per place. Keys with 2 and 3 values
        // give 6 combinations, each in the order of extraKeys, which row() relies on.
        std::vector<std::vector<std::string>> combos{{}};
        for (const auto& k : p.extraKeys) {
            std::vector<std::vector<std::string>> next;
            for (const auto& c : combos)
                for (const auto& v : keyValues(t_.name, k)) {
                    next.push_back(c);
                    next.back().push_back(v);
                }
            combos = std::move(next);
        }
        for (const auto& year : years)
            for (const auto& place : places)
                for (const auto& combo : combos)
                    if (!row(p, year, place, combo)) return false;
        // Sends the rows left over from the last full batch; without it they would be lost.
        return ins_.flush();
    }

private:
    Place placeOfCode(const std::string& cd) const {
        Place pl;
        // The length tells the kind of code. Nine digits are looked up as a village first, and
        // otherwise stand for their block; either way the place lies in the block of the first six
        // digits. at() throws for an unknown code, so cd has to come from the same Codes.
        if (cd.size() == 4 || cd.size() == 7) pl = codes_.byDistrict.at(cd.substr(0, 4));
        else if (cd.size() == 6 || (cd.size() == 9 && codes_.byVillage.count(cd) == 0) || cd.size() == 10)
            pl = codes_.byBlock.at(cd.substr(0, 6));
        else pl = codes_.byVillage.at(cd.substr(0, 9));
        pl.key = cd;
        return pl;
    }

    bool row(const Plan& p, const std::string& year, const Place& place, const std::vector<std::string>& combo) {
        ++index_;
        // index_ counts from 1, so rows 3, 14, 25 and so on of a table carry nulls, in every
        // second column that allows them.
        const bool someNulls = index_ % 11 == 3;
        for (size_t i = 0; i < t_.columns.size(); ++i) {
            const ColumnLayout& c = t_.columns[i];
            bool isKey = std::find(t_.key.begin(), t_.key.end(), c.name) != t_.key.end();
            if (isKey) {
                auto e = std::find(p.extraKeys.begin(), p.extraKeys.end(), c.name);
                // A key column is the year, an extra key or else the place's own code; keys are
                // never left null.
                if (c.name == "ac_year") put(i, c, year);
                else if (e != p.extraKeys.end()) put(i, c, combo[static_cast<size_t>(e - p.extraKeys.begin())]);
                else put(i, c, place.key);
                continue;
            }
            if (!c.notNull && someNulls && i % 2 == 1 && !refersToPlace(c.name)) {
                ins_.setNull(i);
                continue;
            }
            value(i, c, place, combo);
        }
        return ins_.endRow();
    }

    // Codes and names of places stay filled, so lists of districts and schools show no blank entries.
    static bool refersToPlace(const std::string& n) {
        return placeRefs().count(n) || n == "distname" || n == "inityear" || n.find("name") != std::string::npos;
    }
    static const std::map<std::string, std::string Place::*>& placeRefs() {
        static const std::map<std::string, std::string Place::*> refs = {
            {"distcd", &Place::dist}, {"blkcd", &Place::blk},     {"vilcd", &Place::vil},
            {"clucd", &Place::clu},   {"pancd", &Place::pan},     {"habitcd", &Place::hab},
            {"edublkcd", &Place::blk}, {"city", &Place::city},    {"municipalcd", &Place::mun},
            {"aconstcd", &Place::cons}};
        return refs;
    }

    void put(size_t i, const ColumnLayout& c, const std::string& v) {
        // Keys are kept as text, and a numeric column gets their value, so leading zeros go: 0901
        // is stored as 901.
        if (schema::isText(c.type)) ins_.setText(i, v);
        else ins_.setNumber(i, std::atoll(v.c_str()));
    }

    void value(size_t i, const ColumnLayout& c, const Place& pl, const std::vector<std::string>& combo) {
        const std::string& n = c.name;
        schema::TypeParts tp = schema::splitType(c.type);
        // Days end at 28 so that the date exists in every month.
        if (tp.base == "timestamp") return ins_.setDate(i, rng_.range(1955, 1990), rng_.range(1, 12), rng_.range(1, 28));
        if (schema::isText(c.type)) {
            auto r = placeRefs().find(n);
            // The order of these tests matters. Codes of places come first, so that rows refer to
            // places that exist, and the one-character test precedes isWords(), so a short column
            // gets Y or N and not the first letter of a name.
            if (r != placeRefs().end()) return ins_.setText(i, pl.*(r->second));
            if (n == "inityear") return ins_.setText(i, index_ % 7 == 0 ? firstYear_ : initYear_);
            if (n == "distname") return ins_.setText(i, "District " + pl.dist);
            if (n == "statname") return ins_.setText(i, std::string("State ") + kState);
            if (tp.length == 1) return ins_.setText(i, rng_.range(0, 1) ? "Y" : "N");
            if (isWords(n)) return ins_.setText(i, words(c, pl));
            return ins_.setText(i, "T" + std::to_string(rng_.range(1000, 99999)));
        }
        if (n == "schstatus") return ins_.setNumber(i, 1);
        // Stands before the general _yn rule, so this column follows the first extra key and not
        // the generator. That table must have an extra key, or at() throws.
        if (n == "visible_yn" && t_.name == "korel_suppvar") return ins_.setNumber(i, combo.at(0) == "2" || combo.at(0) == "4" ? 2 : 1);
        if (n.size() > 3 && n.compare(n.size() - 3, 3, "_yn") == 0) return ins_.setNumber(i, rng_.range(1, 2));
        if (n.find("year") != std::string::npos || n == "yoj" || n == "workingsince")
            return ins_.setNumber(i, rng_.range(1950, 2009));
        // A column of one digit cannot hold 60, so it gets 0 to 9.
        int hi = tp.length >= 2 ? 60 : 9;
        ins_.setNumber(i, rng_.range(0, hi));
    }

    // Names, descriptions, addresses and the state's own supplementary texts: written as people
    // write them.
    static bool isWords(const std::string& n) {
        auto has = [&](const char* part) { return n.find(part) != std::string::npos; };
        size_t var = n.find("var"); // schvar1, vilvar5, supvar10...; not var_id, varvalue
        bool numberedVar = var != std::string::npos && var > 0 && std::isdigit(static_cast<unsigned char>(n.back()));
        return has("name") || has("desc") || has("addr") || has("bank") || numberedVar;
    }

    // A third of the rows in Devanagari, half of those at the full width of the column in characters;
    // another third with quotes, some of those at full width too; the rest plain, naming the place.
    std::string words(const ColumnLayout& c, const Place& pl) const {
        size_t width = static_cast<size_t>(std::max(1, schema::splitType(c.type).length));
        // Rows without a place are told apart by their row number.
        std::string place = pl.key.empty() ? std::to_string(index_) : pl.key;
        switch (index_ % 6) {
        case 0: return devanagari(width, static_cast<size_t>(index_));
        // Half the width plus a blank and the code can exceed the column, and setText() cuts the
        // rest: at width 20 with an 11-digit code, 10 + 1 + 11 makes 22 and the last two digits
        // go.
        case 3: return devanagari(std::max<size_t>(1, width / 2), static_cast<size_t>(index_)) + " " + place;
        case 1: {
            std::string s = "St. Mary's \"Adarsh\" " + place + " ";
            while (characters(s) < width) s += 'x';
            return s;
        }
        case 4: return "D'Souza \"New\" " + place;
        default: return label() + " " + place;
        }
    }

    std::string label() const {
        // Drops the six characters of korel_, so korel_block becomes Block. A shorter table name
        // would make substr() throw.
        std::string s = t_.name.substr(6);
        if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
        return s;
    }

    Inserter& ins_;
    const TableLayout& t_;
    const Codes& codes_;
    const Options& opt_;
    Rng& rng_;
    std::string firstYear_, initYear_;
    long index_ = 0;
};

} // namespace

bool fillState(rt::Transaction& t, const Options& options, Summary* summary, std::string& error) {
    if (!t.connected()) {
        error = "fillState: the transaction is not connected";
        return false;
    }
    if (options.years.empty() || options.schools < 1) {
        error = "fillState: at least one year and one school are needed";
        return false;
    }
    // Only the length is checked; the digits and the dash are taken as given.
    for (const auto& y : options.years)
        if (y.size() != 7) {
            error = "fillState: an academic year is 7 characters (2009-10), not '" + y + "'";
            return false;
        }
    if (tables().empty()) {
        error = "fillState: the built-in table layout cannot be read";
        return false;
    }
    Codes codes = makeCodes(options.schools, options.districts);
    // One generator serves all tables in turn, so a new column or table that draws a number
    // changes the random values of everything after it.
    Rng rng(options.seed);
    Summary s;
    for (const TableLayout& table : tables()) {
        Inserter ins(t, table);
        bool ok = ins.ok() && TableFiller(ins, table, codes, options, rng).run();
        if (!ok) {
            error = "Filling " + schema::upper(table.name) + ": " + ins.error();
            // All tables are filled in one transaction, so a failure in any of them undoes the
            // ones before it, along with uncommitted work the caller had on t. The message is put
            // together first, from the inserter's own copy.
            t.rollback();
            return false;
        }
        s.rows[schema::upper(table.name)] = ins.rows();
    }
    t.commit();
    if (t.SQLCode != 0) {
        error = "Committing the state: " + t.SQLErrText;
        return false;
    }
    s.districts = codes.districts;
    for (const auto& p : codes.schools) s.schools.push_back(p.sch);
    // The summary is handed over only after the commit has succeeded; on failure the caller's
    // object is untouched.
    if (summary) *summary = std::move(s);
    return true;
}

} // namespace statedata
