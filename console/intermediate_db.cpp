#include "intermediate_db.h"

namespace console {

void setIntermediateProperties(rt::Transaction& t, const std::string& database) {
    t.DBMS = rt::kOdbcDbms;
    t.Database = database;
    t.DBParm = kIntermediateDbParm;
}

int probeRelease(rt::Transaction& t) {
    std::vector<rt::Value> tdvar1;
    t.selectInto("Select Count ( Distinct DistVar1 ) From Korel_District", {}, tdvar1);
    return t.SQLCode < 0 ? 1 : 2;
}

std::vector<std::string> fetchColumn(rt::Transaction& t, const std::string& sql, const std::vector<rt::Value>& in) {
    std::vector<std::string> out;
    rt::Cursor c(t, sql);
    c.open(in);
    std::vector<rt::Value> row;
    for (c.fetch(row); t.SQLCode == 0; c.fetch(row)) out.push_back(row.empty() ? std::string() : row[0].text());
    c.close();
    return out;
}

std::vector<std::string> districtItems(rt::Transaction* t, const std::string& year) {
    std::vector<std::string> out;
    if (!t) return out;
    rt::Cursor c(*t,
                 "Select Distinct Korel_District.DistCd ,Korel_District.DistName From Korel_District Where "
                 "Korel_District.DistCd In ( Select Distinct SubStr ( SchCd ,1 ,4 ) From Korel_Master Where "
                 "Ac_Year =:gyear )");
    c.open({rt::Value(year)});
    std::vector<rt::Value> row;
    for (c.fetch(row); t->SQLCode == 0; c.fetch(row))
        out.push_back((row.size() > 0 ? row[0].text() : "") + " - " + (row.size() > 1 ? row[1].text() : ""));
    c.close();
    return out;
}

} // namespace console
