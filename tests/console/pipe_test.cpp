// The pipeline object's counters on the console, and the texts of a failed Start.
#include "console/pipe_error.h"
#include "console/uo_pipe.h"
#include "fixture.h"

namespace {

class PipeOnConsole : public fx::ConsoleTest {
protected:
    void SetUp() override { setUpState(testdb::sqliteState()); }
};

// A definition of the test's own: the state's districts into a table the intermediate file lacks.
constexpr const char* kToNowhere =
    "PIPELINE(source_connect=Oracle86,destination_connect=T4rxport,type=update,commit=100,errors=100,"
    "keyname=\"korel_nowhere\")\r\n"
    "SOURCE(name=\"KOREL_DISTRICT\",COLUMN(type=char,name=\"DISTCD\",dbtype=\"CHAR(4)\",key=yes,nulls_allowed=no))\r\n"
    "RETRIEVE(statement=\"PBSELECT(TABLE(NAME=~\"korel_district~\") COLUMN(NAME=~\"korel_district.distcd~\"))\")\r\n"
    "DESTINATION(name=\"korel_nowhere\",COLUMN(type=varchar,name=\"distcd\",dbtype=\"varchar(4)\",key=yes,"
    "nulls_allowed=no,initial_value=\"spaces\"))\r\n";

TEST_F(PipeOnConsole, TheBoxNamesTheModeTheDefinitionAndAMissingTable) {
    testLibrary().addDefinition("p_t_district_todb", kToNowhere);
    struct Case {
        std::optional<int> code;
        const char* object;
        const char* text;
    } cases[] = {
        // A missing table: the definition's destination follows the code's text.
        {-4, "p_t_district_todb",
         "Error : Table does not exist. Error Object : 'p_t_district_todb'\n\nTable : korel_nowhere"},
        // No library holds the definition: there is no table to name.
        {-4, "p_zup_block_codes_todb_m_2k6", "Error : Table does not exist. Error Object : 'p_zup_block_codes_todb_m_2k6'"},
        // Only a missing table is named.
        {-7, "p_t_district_todb", "Error : Column mismatch. Error Object : 'p_t_district_todb'"},
        {-10, "p_t_district_todb", "Error : Maximum number of errors exceeded. Error Object : 'p_t_district_todb'"},
        // A code without a text leaves the punctuation.
        {-11, "p_x", "Error : . Error Object : 'p_x'"},
        {-14, "p_x", "Error : . Error Object : 'p_x'"},
        {0, "p_x", "Error : . Error Object : 'p_x'"},
        {5, "p_x", "Error : . Error Object : 'p_x'"},
        {std::nullopt, "p_x", "Error : . Error Object : 'p_x'"},
        {-1, "", "Error : Pipe open failed. Error Object : ''"},
    };
    auto w = open(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        dialogs.boxes.clear();
        w->wf_pipe_error(c.code, c.object);
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].title, "Error in Export School and Village data");
        EXPECT_EQ(dialogs.boxes[0].text, c.text);
        EXPECT_EQ(dialogs.boxes[0].icon, rt::Icon::Information);
        EXPECT_EQ(dialogs.boxes[0].buttons, rt::Buttons::OK);
    }
}

// A Start into a file without the table fails with -4, and the box names the table to create.
TEST_F(PipeOnConsole, AFailedStartForAMissingTableNamesIt) {
    testLibrary().addDefinition("p_t_district_todb", kToNowhere);
    auto w = open(1);
    rt::Transaction& x = w->newXportDb("ODBC", "\\T4RXport\\T4RXport\\T4RXport.Db", "Connectstring='DSN=T4RXport'");
    x.connect();
    ASSERT_EQ(x.SQLCode, 0) << x.SQLErrText;
    console::UoPipe p;
    p.DataObject = "p_t_district_todb";
    int rc = p.Start(w->tranOrcl(), x, w->errorRows(), {rt::Value("2010-11")});
    ASSERT_EQ(rc, -4) << p.lastError;
    dialogs.boxes.clear();
    w->wf_pipe_error(rc, p.DataObject);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text,
              "Error : Table does not exist. Error Object : 'p_t_district_todb'\n\nTable : korel_nowhere");
}

// The pipeline's events as the engine fires them.
struct MeteredPipe : console::UoPipe {
    using console::UoPipe::pipeMeter;
    using console::UoPipe::pipeStart;
};

TEST_F(PipeOnConsole, CountersAreShownAsPlainDigits) {
    auto w = open(1);
    // The "x" marks a field as not yet written, which shows which step fills which field.
    for (const char* f : {"st_read", "st_written", "st_error", "st_time"}) w->setText(f, "x");
    // Constructing the pipe already puts 0 in the three row counters but leaves st_time to
    // pipeStart. The window must therefore be open, and the fields marked, before this line.
    MeteredPipe p;
    EXPECT_EQ(w->text("st_read"), "0");
    EXPECT_EQ(w->text("st_written"), "0");
    EXPECT_EQ(w->text("st_error"), "0");
    EXPECT_EQ(w->text("st_time"), "x");
    p.pipeStart();
    EXPECT_EQ(w->text("st_time"), "0");
    // Seven digits would show a thousands separator if the counters were formatted with one.
    p.RowsRead = 1234567;
    p.RowsWritten = 1234560;
    p.RowsInError = 7;
    p.pipeMeter();
    EXPECT_EQ(w->text("st_read"), "1234567");
    EXPECT_EQ(w->text("st_written"), "1234560");
    EXPECT_EQ(w->text("st_error"), "7");
    // A second table starts again at 0 in all four fields.
    w->setText("st_time", "3.5");
    p.pipeStart();
    for (const char* f : {"st_read", "st_written", "st_error", "st_time"}) EXPECT_EQ(w->text(f), "0") << f;
}

TEST_F(PipeOnConsole, AStartThatCopiesNothingLeavesZeros) {
    auto w = open(1);
    rt::Transaction& x = w->newXportDb("ODBC", "\\T4RXport\\T4RXport\\T4RXport.Db", "Connectstring='DSN=T4RXport'");
    x.connect();
    console::UoPipe p;
    p.DataObject = "p_zup_nothing_todb";
    // Written after the pipe's construction, so the 0 expected below has to come from Start.
    w->setText("st_read", "12");
    int rc = p.Start(w->tranOrcl(), x, w->errorRows(), {rt::Value("2010-11")});
    EXPECT_NE(rc, 1);
    for (const char* f : {"st_read", "st_written", "st_error", "st_time"}) EXPECT_EQ(w->text(f), "0") << f;
}

// With no console open (its window closed: the global reference cleared), the object's creation, its
// events and a Start change no window's fields and raise no error; open again, the same calls show.
TEST_F(PipeOnConsole, WithoutAConsoleNothingIsWrittenAndNothingFails) {
    auto w = open(1);
    const char* const fields[] = {"st_read", "st_written", "st_error", "st_time"};
    for (const char* f : fields) w->setText(f, "7");
    console::setW_xport(nullptr);
    {
        MeteredPipe p;
        p.pipeStart();
        p.RowsRead = 5;
        p.pipeMeter();
        rt::Transaction a, b;
        rt::pipe::ErrorRows e;
        p.DataObject = "p_zup_nothing_todb";
        EXPECT_NE(p.Start(a, b, e, {}), 1);
        EXPECT_EQ(p.RowsRead, 0);
    }
    for (const char* f : fields) EXPECT_EQ(w->text(f), "7") << f << ": no console, no text";
    console::setW_xport(w.get());
    MeteredPipe p;
    p.pipeStart();
    for (const char* f : fields) EXPECT_EQ(w->text(f), "0") << f << ": the open console shows the counters";
}

} // namespace
