#include "catalogue.h"

#include <sstream>

namespace pp2k {
namespace {

std::string trim(std::string s) {
    size_t b = s.find_first_not_of(' ');
    size_t e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// "<exp1> | <op> | <exp2>"
bool splitCondition(const std::string& v, ExtraCondition& c) {
    size_t a = v.find(" | ");
    if (a == std::string::npos) return false;
    size_t b = v.find(" | ", a + 3);
    if (b == std::string::npos) return false;
    c.exp1 = trim(v.substr(0, a));
    c.op = trim(v.substr(a + 3, b - a - 3));
    c.exp2 = trim(v.substr(b + 3));
    return !c.exp1.empty() && !c.op.empty() && !c.exp2.empty();
}

rt::pipe::Condition condition(const std::string& exp1, const std::string& op, const std::string& exp2) {
    rt::pipe::Condition c;
    c.exp1 = exp1;
    c.op = op;
    c.exp2 = exp2;
    return c;
}

std::string qualified(const std::string& table, const std::string& column) {
    return "\"" + schema::upper(table) + "\".\"" + column + "\"";
}

void joinWithAnd(std::vector<rt::pipe::Condition>& w) {
    for (size_t i = 0; i < w.size(); ++i) w[i].logic = i + 1 < w.size() ? "and" : "";
}

rt::pipe::Condition toCondition(const ExtraCondition& x) {
    rt::pipe::Condition c = condition(x.exp1, x.op, x.exp2);
    if (!x.nestTable.empty()) {
        c.exp2.clear();
        auto r = std::make_shared<rt::pipe::Retrieval>();
        r->table = x.nestTable;
        r->columns.push_back(x.nestTable + "." + x.nestColumn);
        for (const auto& n : x.nestWhere) r->where.push_back(toCondition(n));
        joinWithAnd(r->where);
        c.nest = r;
    }
    return c;
}

} // namespace

bool parseCatalogue(std::string_view text, std::vector<CatalogueEntry>& out, std::string& error) {
    out.clear();
    std::istringstream in{std::string(text)};
    int n = 0;
    auto fail = [&](const std::string& what) {
        error = "catalogue.txt, line " + std::to_string(n) + ": " + what;
        return false;
    };
    for (std::string line; std::getline(in, line);) {
        ++n;
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        size_t sp = t.find(' ');
        std::string k = t.substr(0, sp), v = sp == std::string::npos ? "" : trim(t.substr(sp + 1));
        if (k == "def") {
            CatalogueEntry e;
            e.name = v;
            e.line = n;
            out.push_back(std::move(e));
            continue;
        }
        if (out.empty()) return fail("expected 'def <name>' first");
        CatalogueEntry& e = out.back();
        if (k == "table") e.table = v;
        else if (k == "profile") e.profile = v;
        else if (k == "family") {
            if (v != "district" && v != "lookup" && v != "yearly" && v != "state") return fail("unknown family '" + v + "'");
            e.family = v;
        } else if (k == "distcol") e.distcol = v;
        else if (k == "form") {
            if (v != "short") return fail("expected 'form short'");
            e.shortForm = true;
        } else if (k == "columns") {
            if (v.empty() || v.size() > 4 || v.find_first_not_of("0123456789") != std::string::npos)
                return fail("expected 'columns <number>'");
            e.columns = std::stoul(v);
        } else if (k == "type") {
            size_t s = v.find(' ');
            if (s == std::string::npos) return fail("expected 'type <column> <type>'");
            e.types[v.substr(0, s)] = trim(v.substr(s + 1));
        } else if (k == "computed") {
            size_t s = v.find(' ');
            if (s == std::string::npos) return fail("expected 'computed <column> <expression>'");
            e.computedColumn = v.substr(0, s);
            e.computedExpression = trim(v.substr(s + 1));
        } else if (k == "sourcekey" && v == "no") e.sourceKey = false;
        else if (k == "sourcenames" && v == "lower") e.lowerSourceNames = true;
        else if (k == "endblank" && v == "no") e.endBlank = false;
        else if (k == "arg") {
            size_t s = v.find(' ');
            std::string type = s == std::string::npos ? "" : trim(v.substr(s + 1));
            if (type != "String" && type != "Number") return fail("expected 'arg <name> String|Number'");
            e.extraArgs.push_back({v.substr(0, s), type});
        } else if (k == "where" || k == "nest") {
            ExtraCondition c;
            if (!splitCondition(v, c)) return fail("expected '<exp1> | <op> | <exp2>'");
            if (k == "nest") {
                size_t s = c.exp2.find(' ');
                if (s == std::string::npos) return fail("expected '<exp1> | <op> | <table> <column>'");
                c.nestTable = c.exp2.substr(0, s);
                c.nestColumn = trim(c.exp2.substr(s + 1));
                c.exp2.clear();
            }
            e.extraWhere.push_back(std::move(c));
        } else if (k == "nestwhere") {
            ExtraCondition c;
            if (e.extraWhere.empty() || e.extraWhere.back().nestTable.empty()) return fail("'nestwhere' without 'nest'");
            if (!splitCondition(v, c)) return fail("expected '<exp1> | <op> | <exp2>'");
            e.extraWhere.back().nestWhere.push_back(std::move(c));
        } else {
            return fail("unknown attribute '" + k + "'");
        }
    }
    for (const auto& e : out) {
        n = e.line;
        if (e.table.empty() || e.profile.empty() || e.family.empty()) return fail(e.name + " needs table, profile and family");
        if ((e.family == "district" || e.family == "yearly") && e.distcol.empty()) return fail(e.name + " needs distcol");
    }
    return true;
}

bool buildDefinition(const CatalogueEntry& e, const std::vector<schema::TableLayout>& tables,
                     rt::pipe::Definition& d, std::string& error) {
    const schema::TableLayout* t = nullptr;
    for (const auto& x : tables)
        if (x.name == e.table) t = &x;
    if (!t) {
        error = e.name + ": no layout for table " + e.table;
        return false;
    }
    size_t count = e.columns ? e.columns : t->columns.size();
    if (count > t->columns.size()) {
        error = e.name + ": the table has fewer columns than " + std::to_string(count);
        return false;
    }
    for (const auto& [col, type] : e.types)
        if (!t->column(col)) {
            error = e.name + ": no column " + col + " in " + t->name;
            return false;
        }

    d = rt::pipe::Definition{};
    d.name = e.name;
    d.sourceConnect = e.profile;
    d.destinationConnect = "T4rxport";
    d.type = "update";
    d.commit = 100;
    d.errors = 100;
    d.keyname = t->name;
    d.sourceTable = schema::upper(t->name);
    d.destinationTable = t->name;

    rt::pipe::Retrieval& r = d.retrieval;
    r.longForm = !e.shortForm;
    r.table = t->name;
    for (size_t i = 0; i < count; ++i) {
        const schema::ColumnLayout& c = t->columns[i];
        auto over = e.types.find(c.name);
        std::string type = over != e.types.end() ? over->second : c.type;
        bool key = false;
        for (const auto& k : t->key) key = key || k == c.name;
        bool text = schema::isText(type);
        bool numeric = schema::splitType(type).base == "numeric";
        bool computed = c.name == e.computedColumn;

        rt::pipe::Column s;
        s.type = computed ? "double" : text ? "char" : numeric ? "decimal" : "datetime";
        s.name = computed || e.lowerSourceNames ? c.name : schema::upper(c.name);
        s.dbtype = computed ? "FLOAT" : over != e.types.end() ? schema::oracleType(type) : schema::oracleType(c);
        s.key = key && e.sourceKey;
        s.nullsAllowed = !c.notNull;
        d.source.push_back(s);

        rt::pipe::Column o;
        o.type = text ? "varchar" : numeric ? "decimal" : "datetime";
        o.name = c.name;
        o.dbtype = type;
        o.key = key;
        o.nullsAllowed = !c.notNull;
        if (c.notNull) o.initialValue = text ? "spaces" : "0";
        o.defaultValue = c.def;
        d.destination.push_back(o);

        if (computed) r.compute = e.computedExpression;
        else r.columns.push_back(t->name + "." + c.name);
    }

    const std::string distCondition = "SUBSTR(" + qualified(t->name, e.distcol) + ",1,4)";
    const std::string anyDistrict = "Nvl( :TDistCd, '%' )";
    if (e.family == "district") {
        r.where.push_back(condition(qualified(t->name, "INITYEAR"), "<=", ":TYear"));
        r.where.push_back(condition(distCondition, "like", anyDistrict));
    } else if (e.family == "yearly" || e.family == "state") {
        r.where.push_back(condition(qualified(t->name, "AC_YEAR"), "=", ":TYear"));
        if (e.family == "yearly") r.where.push_back(condition(distCondition, "like", anyDistrict));
    }
    for (const auto& x : e.extraWhere) r.where.push_back(toCondition(x));
    joinWithAnd(r.where);

    if (e.family != "lookup") d.arguments.push_back({"TYear", "String"});
    if (e.family == "district" || e.family == "yearly") d.arguments.push_back({"TDistCd", "String"});
    for (const auto& a : e.extraArgs) d.arguments.push_back(a);
    for (const auto& a : d.arguments) r.args.push_back({a.name, a.type == "Number" ? "number" : "string"});
    r.endBlank = !e.shortForm && e.endBlank;
    return true;
}

} // namespace pp2k
