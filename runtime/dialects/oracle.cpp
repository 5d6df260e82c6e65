// Oracle: the system's statements are written in its words, so nothing is rewritten; names are
// quoted in upper case, as it stores them; a block is the MERGE of one row from dual as a parameter
// array; a text's width counts bytes under the default length semantics (BYTE); DDL is committed by
// the server itself; its users are in its own dictionary view; a row another session holds and a
// lost connection are told by its own codes and words.
#include <cctype>

#include "runtime/dialects/generic.h"

namespace rt {
namespace {

class OracleDialect : public GenericDialect {
public:
    const char* name() const override { return "Oracle"; }
    std::string rewrite(std::string_view sql) const override { return std::string(sql); }
    std::string quoteIdentifier(std::string_view name) const override {
        std::string out = "\"";
        for (char c : name) {
            if (c == '"') out += '"';
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return out + "\"";
    }
    bool ddlCommitsItself() const override { return true; }
    bool hasUserDictionary() const override { return true; }
    WidthUnit widthUnit() const override { return WidthUnit::Bytes; }
    std::string checkConstraintsNow() const override { return "SET CONSTRAINTS ALL IMMEDIATE"; }

    // MERGE INTO t d USING (SELECT ? c1, ? c2 FROM dual) s ON (d.c1 = s.c1)
    // WHEN MATCHED THEN UPDATE SET c2 = s.c2 WHEN NOT MATCHED THEN INSERT (c1, c2) VALUES (s.c1, s.c2):
    // each value typed as bound, once.
    std::string mergeRow(std::string_view table, const std::vector<std::string>& columns, const std::vector<bool>& key,
                         std::vector<size_t>& params) const override {
        std::string source, on, set, names, values;
        params.clear();
        for (size_t i = 0; i < columns.size(); ++i) {
            const std::string& c = columns[i];
            std::string sep = i ? ", " : "";
            source += sep + "? " + c;
            names += sep + c;
            values += sep + "s." + c;
            params.push_back(i);
            if (key[i]) on += (on.empty() ? "" : " AND ") + ("d." + c + " = s." + c);
            else set += (set.empty() ? "" : ", ") + (c + " = s." + c);
        }
        std::string sql = "MERGE INTO " + std::string(table) + " d USING (SELECT " + source + " FROM dual) s ON (" +
                          on + ")";
        if (!set.empty()) sql += " WHEN MATCHED THEN UPDATE SET " + set;
        return sql + " WHEN NOT MATCHED THEN INSERT (" + names + ") VALUES (" + values + ")";
    }

    Fault classify(std::string_view state, long native, std::string_view words) const override {
        // ORA-00054 resource busy, ORA-30006 resource busy past the wait, ORA-00060 deadlock.
        if (native == 54 || native == 30006 || native == 60) return Fault::Locked;
        // ORA-00955 name already used, ORA-01430 column being added already exists.
        if (native == 955 || native == 1430) return Fault::AlreadyThere;
        if (saysAny(words, {"end-of-file on communication channel", "not connected to oracle"}))
            return Fault::ConnectionLost;
        return GenericDialect::classify(state, native, words);
    }
};

} // namespace

const Dialect& oracleDialect() {
    static const OracleDialect d;
    return d;
}

} // namespace rt
