// The fixed-stage school export and import with the real pipeline engine and the definitions of
// t4rximport, on a generated year, on the SQLite state and on the PostgreSQL server: every stage
// copies what its definition selects, and what the export copied comes back by the import into an
// empty state unchanged. The release 1.2 tables that the exported tables' layout lacks are made
// here from the release 1.2 layout and given a few rows. The file is the intermediate template, of
// release 2.0: the release 1.2 definitions copy the columns a file of either release holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "console/uo_pipe.h"
#include "pipelines/definitions.h"
#include "runtime/core/builtins.h"
#include "runtime/db/sql_text.h"
#include "runtime/dialects/dialect.h"
#include "runtime/script/scripted_dialogs.h"
#include "runtime/core/library.h"
#include "runtime/pipeline/definition.h"
#include "schema/statedata.h"
#include "support/testdb.h"
#include "support/stored_libraries.h"
#include "support/recording_console.h"
#include "transfers/school_export/school_export.h"
#include "transfers/school_import/school_import.h"
#include "school_rows.h"


namespace {

using schoolrows::Rows;
using schoolrows::definitionOf;
using schoolrows::extraRows;
using schoolrows::extraTables;
constexpr const char* kYear = "2009-10";

Rows selectRows(rt::Transaction& t, const rt::pipe::Definition& d) { return schoolrows::selectRows(t, d, kYear); }

class SchoolRoundTripTest : public ::testing::TestWithParam<testdb::StateDatabase> {
protected:
    void SetUp() override {
        testdb::reset(GetParam());
        if (IsSkipped()) return;
        testdb::resetIntermediate();
        testlibs::useStoredLibraries();

        connectState();
        std::string error;
        ASSERT_TRUE(statedata::createStateTables(orcl, error)) << error;
        statedata::Options options;
        // A state of real shape: every table of schools and villages spans several commit intervals.
        options.schools = 1500;
        options.districts = 60;
        ASSERT_TRUE(statedata::fillState(orcl, options, &summary, error)) << error;
        testdb::exec(orcl, extraRows(extraTables(), summary));

        rt::Transaction x;
        testdb::connectIntermediate(x);
        ASSERT_EQ(x.SQLCode, 0) << x.SQLErrText;
        ASSERT_TRUE(statedata::createIntermediateTemplate(x, error)) << error;
        testdb::exec(x, schema::intermediateDdl(extraTables()));
        rt::setDialogs(&dialogs);
    }
    void TearDown() override {
        console::setW_xport(nullptr);
        rt::setDialogs(nullptr);
        rt::LibraryList::instance().clear();
    }
    void connectState() {
        orcl.disconnect();
        testdb::connectState(orcl, GetParam());
        ASSERT_EQ(orcl.SQLCode, 0) << orcl.SQLErrText;
    }
    std::unique_ptr<RecordingConsole> newConsole(const char* title) {
        auto c = std::make_unique<RecordingConsole>();
        c->orcl = &orcl;
        c->year = kYear;
        c->title = title;
        return c;
    }

    rt::Transaction orcl;
    statedata::Summary summary;
    rt::ScriptedDialogs dialogs;
};

TEST_P(SchoolRoundTripTest, EveryStageCopiesItsTableAndTheImportBringsItBack) {
    // A school that begins in a later year: the school codes' stage counts it and copies it too.
    testdb::exec(orcl, "UPDATE KOREL_SCHOOL SET INITYEAR = '2015-16' WHERE SCHCD = '" + summary.schools.front() + "';\n");
    auto ex = newConsole("Export School and Village data");
    console::setW_xport(ex.get());
    school_export::ue_upload_school_data_todb_m(*ex);
    console::setW_xport(nullptr);
    ASSERT_TRUE(ex->pipeErrors.empty()) << ex->pipeErrors.front().second;
    EXPECT_TRUE(ex->messages.empty());
    EXPECT_EQ(dialogs.boxes.back().text, "uploading of school data for year '2009-10' completed.");

    rt::Transaction& x = *ex->xportDb();
    const auto& stagesRun = school_export::stagedExport().stages;
    std::map<std::string, Rows> original;
    long total = 0;
    auto tots = ex->history("st_tot");
    ASSERT_EQ(tots.size(), 26u);
    for (size_t i = 0; i < stagesRun.size(); ++i) {
        const stages::Stage& s = stagesRun[i];
        SCOPED_TRACE(s.pipeline);
        rt::pipe::Definition d = definitionOf(s.pipeline);
        original[s.pipeline] = selectRows(orcl, d);
        EXPECT_FALSE(original[s.pipeline].empty());
        EXPECT_TRUE(selectRows(x, d) == original[s.pipeline]);
        total += static_cast<long>(original[s.pipeline].size());
        // Every stage counts what it copies, the code tables whole.
        EXPECT_EQ(tots[i], std::to_string(original[s.pipeline].size()));
    }
    EXPECT_EQ(ex->text("st_read"), std::to_string(total));
    EXPECT_EQ(ex->text("st_written"), std::to_string(total));
    EXPECT_EQ(ex->text("st_error"), "0");
    EXPECT_GT(total, 300);

    // An empty state receives the import.
    orcl.disconnect();
    testdb::reset(GetParam());
    connectState();
    std::string error;
    ASSERT_TRUE(statedata::createStateTables(orcl, error)) << error;
    auto im = newConsole("Import School and Village data");
    dialogs.answers = {1};
    console::setW_xport(im.get());
    school_import::ue_download_school_data_fromdb_m(*im);
    console::setW_xport(nullptr);
    ASSERT_TRUE(im->pipeErrors.empty()) << im->pipeErrors.front().second;
    EXPECT_EQ(dialogs.boxes.back().text, "Importing of school data for year '2009-10' completed.");
    EXPECT_EQ(im->text("st_written"), std::to_string(total));
    for (const stages::Stage& s : stagesRun) {
        SCOPED_TRACE(s.pipeline);
        EXPECT_TRUE(selectRows(orcl, definitionOf(s.pipeline)) == original[s.pipeline]);
    }
}

INSTANTIATE_TEST_SUITE_P(States, SchoolRoundTripTest, ::testing::ValuesIn(testdb::stateDatabases()),
                         [](const auto& p) { return p.param.label; });

} // namespace
