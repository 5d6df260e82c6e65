// The console's own export of a generated state, imported by Proceed into the state whose school
// particulars carry a rule of the state's own for three schools: on a SQLite state a trigger that
// takes back the transaction, on PostgreSQL a trigger that skips the row. The message list, the log
// and the end box say the table failed and how many rows were refused, the error grid names each row
// with its reason and key, and the table's line counts what the state holds.
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

#include "fixture.h"
#include "support/stored_libraries.h"
#include "transfers/tabled/register.h"

namespace {

constexpr int kSchools = 120; // past a block and its commit interval of 100 rows

class ImportIntoRules : public fx::RealStateTest, public ::testing::WithParamInterface<testdb::StateDatabase> {
protected:
    void SetUp() override {
        setUpRealState(GetParam(), {"2010-11"}, kSchools);
        if (IsSkipped() || HasFatalFailure()) return;
        tabled::registerObjects(testLibrary());
        testlibs::appendStoredLibraries(rt::LibraryList::instance());
    }

    // Proceed in a console of the mode, all districts of the year, Yes to the question; the end box's text.
    std::string proceed(int mode) {
        auto w = open(mode);
        choose(*w, "ddlb_blk", "2010-11");
        choose(*w, "ddlb_block", "0000 - All Districts");
        dialogs.boxes.clear();
        dialogs.answers = {1};
        w->findChild<QPushButton*>("cb_ok")->click();
        messages.clear();
        auto* list = w->findChild<QListWidget*>("lb_messages");
        for (int i = 0; i < list->count(); ++i) messages.push_back(list->item(i)->text().toStdString());
        reasons.clear();
        auto* grid = w->findChild<QTableWidget*>("dw_error");
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0) && grid->item(r, 0)->text() == "KOREL_MASTER" && !grid->item(r, 1)->font().bold())
                reasons.push_back(grid->item(r, 1)->text().toStdString());
        gridShown = grid->isVisible();
        log = fx::fileText(fx::driveC() + "/" + w->isfilename().substr(3));
        return dialogs.boxes.empty() ? std::string() : dialogs.boxes.back().text;
    }

    long held(const std::string& sql) {
        std::vector<rt::Value> into;
        tran_orcl->selectInto(sql, {}, into);
        tran_orcl->commit();
        return tran_orcl->SQLCode == 0 && !into.empty() ? static_cast<long>(into[0].number()) : -1;
    }

    std::vector<std::string> messages, reasons;
    bool gridShown = false;
    std::string log;
};

TEST_P(ImportIntoRules, TheOperatorIsToldOfEachRowTheStatesRuleRefusedOrSkipped) {
    const bool onServer = testdb::isPostgres(GetParam());
    ASSERT_EQ(proceed(1).rfind("Export School and Village data over.", 0), 0u);

    // The state's particulars of three schools: the first, one at the block's end, the last.
    std::vector<std::string> codes;
    rt::Cursor c(*tran_orcl, "SELECT SCHCD FROM KOREL_MASTER WHERE AC_YEAR = '2010-11' ORDER BY SCHCD");
    c.open();
    for (std::vector<rt::Value> row;;) {
        c.fetch(row);
        if (tran_orcl->SQLCode != 0) break;
        codes.push_back(row[0].text());
    }
    c.close();
    ASSERT_EQ(codes.size(), static_cast<size_t>(kSchools));
    std::vector<std::string> ruled = {codes[0], codes[99], codes[kSchools - 1]};
    std::string keys = "'" + ruled[0] + "', '" + ruled[1] + "', '" + ruled[2] + "'";
    testdb::exec(*tran_orcl, "DELETE FROM KOREL_MASTER;\n");
    if (onServer) {
        testdb::exec(*tran_orcl,
                     "CREATE FUNCTION skip_closed() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF NEW.schcd IN (" +
                         keys + ") THEN RETURN NULL; END IF; RETURN NEW; END $$;\n"
                         "CREATE TRIGGER skip_closed BEFORE INSERT ON KOREL_MASTER FOR EACH ROW "
                         "EXECUTE FUNCTION skip_closed();\n");
    } else {
        testdb::exec(*tran_orcl, "CREATE TRIGGER refuse_closed BEFORE INSERT ON KOREL_MASTER WHEN NEW.schcd IN (" +
                                     keys + ") BEGIN SELECT RAISE(ROLLBACK, 'school closed by the state'); END;\n");
    }

    // The generated state lacks a few older tables some entries read: the box counts those too.
    const std::string box = proceed(2);
    const long failed = std::count_if(messages.begin(), messages.end(),
                                      [](const std::string& m) { return m.rfind("Error in importing ", 0) == 0; });
    EXPECT_EQ(box.rfind("Import School and Village data over.\n" + std::to_string(failed) + " tables failed.", 0), 0u)
        << box;
    const std::string written = std::to_string(kSchools - 3);
    const std::string errorLine = "Error in importing Master Data : p_zup_master_data_Fromdb_m_2k6";
    for (const auto& [where, lines] :
         {std::pair<const char*, std::vector<std::string>>{"the message list", messages},
          {"the log", [&] {
               std::vector<std::string> out;
               for (size_t at = 0, end; (end = log.find("\r\n", at)) != std::string::npos; at = end + 2)
                   out.push_back(log.substr(at, end - at));
               return out;
           }()}}) {
        SCOPED_TRACE(where);
        auto line = std::find(lines.begin(), lines.end(), errorLine);
        ASSERT_NE(line, lines.end());
        ASSERT_LT(line + 2, lines.end());
        EXPECT_EQ(*(line + 1), "\t3 rows refused by the destination");
        EXPECT_EQ(*(line + 2), "Master Data\tRead : " + std::to_string(kSchools) + "\tWritten : " + written);
    }
    EXPECT_TRUE(gridShown);
    ASSERT_EQ(reasons.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(reasons[i], std::string(onServer ? "the destination took no row for it: a rule of its own skipped it"
                                                   : "school closed by the state") +
                                  " (the row with SCHCD " + ruled[i] + ", AC_YEAR 2010-11)");
    }
    EXPECT_EQ(held("SELECT COUNT(*) FROM KOREL_MASTER"), kSchools - 3) << "Written is what the state holds";
}

INSTANTIATE_TEST_SUITE_P(States, ImportIntoRules, ::testing::ValuesIn(testdb::stateDatabases()),
                         [](const auto& i) { return i.param.label; });

} // namespace
