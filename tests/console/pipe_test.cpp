// The pipeline object's counters on the console, and the texts of a failed Start.
#include "console/pipe_error.h"
#include "console/uo_pipe.h"
#include "fixture.h"

namespace {

// The gaps at -11 and -14 inside the range yield an empty string, as do -19 and the codes from 0
// up, so the lookup has to go by the code itself. Taking texts by position would give -12 the
// words of -13.
TEST(PipeError, EveryCodeHasItsTextAndOthersNone) {
    struct Case {
        std::optional<int> code;
        const char* text;
    } cases[] = {
        {-1, "Pipe open failed"},
        {-2, "Too many columns"},
        {-3, "Table already exists"},
        {-4, "Table does not exist"},
        {-5, "Missing connection"},
        {-6, "Wrong arguments"},
        {-7, "Column mismatch"},
        {-8, "Fatal SQL error in source"},
        {-9, "Fatal SQL error in destination"},
        {-10, "Maximum number of errors exceeded"},
        {-12, "Bad table syntax"},
        {-13, "Key required but not supplied"},
        {-15, "Pipe already in progress"},
        {-16, "Error in source database"},
        {-17, "Error in destination database"},
        {-18, "Destination database is read-only"},
        {-11, ""},
        {-14, ""},
        {-19, ""},
        {0, ""},
        {1, ""},
        {5, ""},
        {std::nullopt, ""},
    };
    // 999 only labels a missing code in a failure message; 0 would be mistaken for the case whose
    // code really is 0.
    for (const auto& c : cases) EXPECT_EQ(console::pipeErrorText(c.code), c.text) << c.code.value_or(999);
}

class PipeOnConsole : public fx::ConsoleTest {
protected:
    void SetUp() override { setUpState(testdb::sqliteState()); }
};

// A code without a text still brings up the box, with nothing between "Error : " and the full
// stop, and an empty object name keeps its quotes.
TEST_F(PipeOnConsole, TheBoxNamesTheModeAndTheDefinition) {
    struct Case {
        std::optional<int> code;
        const char* object;
        const char* text;
    } cases[] = {
        {-4, "p_zup_block_codes_todb_m_2k6", "Error : Table does not exist. Error Object : 'p_zup_block_codes_todb_m_2k6'"},
        {-14, "p_x", "Error : . Error Object : 'p_x'"},
        {std::nullopt, "p_x", "Error : . Error Object : 'p_x'"},
        {-1, "", "Error : Pipe open failed. Error Object : ''"},
    };
    auto w = open(1);
    for (const auto& c : cases) {
        // Emptied for each case, so that the single box counted below belongs to this code.
        dialogs.boxes.clear();
        w->wf_pipe_error(c.code, c.object);
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].title, "Error in Export School and Village data");
        EXPECT_EQ(dialogs.boxes[0].text, c.text);
        EXPECT_EQ(dialogs.boxes[0].icon, rt::Icon::Information);
        EXPECT_EQ(dialogs.boxes[0].buttons, rt::Buttons::OK);
    }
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

TEST(PipeWithoutConsole, NothingIsWrittenAndNothingFails) {
    // A precondition: a console window still alive at this point would receive the counters.
    ASSERT_EQ(console::w_xport(), nullptr);
    MeteredPipe p;
    p.pipeStart();
    p.RowsRead = 5;
    p.pipeMeter();
    rt::Transaction a, b;
    rt::pipe::ErrorRows e;
    p.DataObject = "p_zup_nothing_todb";
    EXPECT_NE(p.Start(a, b, e, {}), 1);
    // The 5 set by hand is gone, so even a Start that fails resets the counters first.
    EXPECT_EQ(p.RowsRead, 0);
}

} // namespace
