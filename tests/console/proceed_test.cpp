// Proceed: the confirmation, the log file and its header, and the transfer event it triggers.
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>

#include "console/log_file.h"
#include "fixture.h"

namespace {

// What the console looked like from inside a transfer event. The buttons are disabled only while
// the transfer runs, so their state has to be taken here; after the click returns it is too late
// to read it.
struct Call {
    std::string event;
    bool okEnabled, cancelEnabled;
};
// At namespace scope because the record functions are plain functions with no fixture to write to.
// It outlives each test, so SetUp empties it, and a test that runs several transfers empties it
// between runs.
std::vector<Call> calls;

// Each event name makes its own function, so a registered event can tell which one it is without
// captured state. The cast to a reference throws std::bad_cast if the port is not the real window.
template <const char* Name> void record(console::ConsolePort& c) {
    auto& w = dynamic_cast<console::W_xport&>(c);
    calls.push_back({Name, w.findChild<QPushButton*>("cb_ok")->isEnabled(),
                     w.findChild<QPushButton*>("cb_cancel")->isEnabled()});
    // This line lands after the header the console wrote, which is why the byte-for-byte test
    // expects "District Name : ..." as the last line of the log.
    c.writeLog("District Name : " + c.text("ddlb_block"));
}

// Named arrays with static storage, because a string literal cannot be a template argument for
// record. Their text is also what calls reports, whatever spelling the console used to trigger the
// event.
constexpr char kUpload12[] = "ue_upload_school_data_todb_m";
constexpr char kUpload2k6[] = "ue_upload_data_todb_2k6";
constexpr char kDownload12[] = "ue_download_school_data_fromdb_m";
constexpr char kDownload2k6[] = "ue_download_data_fromdb_2k6";
constexpr char kVillageUp[] = "ue_upload_village_data_todb_m";
constexpr char kVillageDown[] = "ue_download_village_data_fromdb_m";

class Proceed : public fx::ConsoleTest {
protected:
    void SetUp() override {
        setUpState(testdb::sqliteState());
        calls.clear();
        rt::Library& l = testLibrary();
        // The registered spelling differs in case from the recorded constants; the lookup ignores
        // case.
        l.addObject("Ue_Upload_School_Data_ToDb_M", console::TransferEvent(&record<kUpload12>));
        l.addObject("Ue_Upload_Data_ToDb_2k6", console::TransferEvent(&record<kUpload2k6>));
        l.addObject("Ue_Download_School_Data_FromDb_M", console::TransferEvent(&record<kDownload12>));
        l.addObject("Ue_Download_Data_FromDb_2k6", console::TransferEvent(&record<kDownload2k6>));
        l.addObject("Ue_Upload_Village_Data_ToDb_M", console::TransferEvent(&record<kVillageUp>));
        l.addObject("Ue_Download_Village_Data_FromDb_M", console::TransferEvent(&record<kVillageDown>));
        // A fixed clock makes the names and headers predictable: "05January2011" in the file name
        // and "05, January, 2011 09:07" in the header.
        console::setLogClock(fx::jan5);
        // Some tests count the folder's entries or expect none, so logs of an earlier test must
        // go. The iterator throws if the folder does not exist.
        for (const auto& e : std::filesystem::directory_iterator(fx::driveC())) std::filesystem::remove_all(e.path());
    }
    // Opens the console, chooses the first year and the district, and presses Proceed.
    std::unique_ptr<console::W_xport> proceed(int mode, const std::string& district, std::string year = "") {
        // The intermediate file and the sign-on must be prepared before this call, since the
        // window is opened here.
        auto w = open(mode);
        // With an empty year list the year stays "", so front() is never called on an empty
        // vector.
        if (year.empty() && !fx::items(*w, "ddlb_blk").empty()) year = fx::items(*w, "ddlb_blk").front();
        choose(*w, "ddlb_blk", year);
        choose(*w, "ddlb_block", district);
        // Cleared after the choices, so that the first box recorded from here on is the one
        // Proceed raises.
        dialogs.boxes.clear();
        // click() returns only after the connected handlers have run, so calls, the log file and
        // the boxes are complete when the window is handed back.
        w->findChild<QPushButton*>("cb_ok")->click();
        return w;
    }
};

TEST_F(Proceed, EachModeAndReleaseTriggersItsTransfer) {
    struct Case {
        int mode;
        bool release2010;
        const char* event;
        const char* question; // nullptr: no confirmation
        const char* logFile;  // every run has a log file, the fixed-stage ones too
    } cases[] = {
        {1, false, kUpload12,
         "Are You sure to export data to intermediate database ?\rFile = C:\\Korel\\T4RXport\\T4RXport.Db Release 1.2",
         "C:\\Xport_All Districts_05January2011.Txt"},
        {1, true, kUpload2k6,
         "Are You sure to export data to intermediate database ?\rFile = C:\\Korel\\T4RXport\\T4RXport.Db Release 2.0",
         "C:\\Xport_All Districts_05January2011.Txt"},
        {2, false, kDownload12,
         "Are You sure to import data from intermediate database ?\rFile = C:\\Korel\\T4RXport\\T4RXport.Db Release 1.2",
         "C:\\Mport_All Districts_05January2011.Txt"},
        {2, true, kDownload2k6,
         "Are You sure to import data from intermediate database ?\rFile = C:\\Korel\\T4RXport\\T4RXport.Db Release 2.0",
         "C:\\Mport_All Districts_05January2011.Txt"},
        {3, true, kVillageUp, "Are You sure to export village data to intermediate database ?",
         "C:\\Xport_All Districts_05January2011.Txt"},
        {4, true, kVillageDown, nullptr, "C:\\Mport_All Districts_05January2011.Txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.release2010 ? " 2010" : " 1.2"));
        // Rebuilt before the window opens, because the release is read from the file: the same
        // mode 1 must trigger the 1.2 event in one round and the 2k6 event in the next.
        fx::makeIntermediate(c.release2010);
        calls.clear();
        auto w = proceed(c.mode, "0000 - All Districts");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].event, c.event);
        // Disabled during the transfer, enabled again after it; the second half is checked on the
        // live buttons at the end of the loop.
        EXPECT_FALSE(calls[0].okEnabled);
        EXPECT_FALSE(calls[0].cancelEnabled);
        if (c.question) {
            // An assertion rather than an expectation, as front() on an empty vector is undefined.
            ASSERT_FALSE(dialogs.boxes.empty());
            const rt::MessageBoxCall& q = dialogs.boxes.front();
            EXPECT_EQ(q.title, w->titleText());
            EXPECT_EQ(q.text, c.question);
            EXPECT_EQ(q.icon, rt::Icon::Question);
            EXPECT_EQ(q.buttons, rt::Buttons::YesNo);
            EXPECT_EQ(q.defaultButton, 1);
        } else {
            // Mode 4 asks nothing, and no other box, such as a failed log file, may appear either.
            EXPECT_TRUE(dialogs.boxes.empty());
        }
        EXPECT_EQ(w->isfilename(), c.logFile);
        EXPECT_GT(w->ilfilenum(), 0);
        // substr(3) drops "C:\", so "C:\Mport_x.Txt" is looked up as "Mport_x.Txt" in the folder
        // that stands for the drive.
        std::string header = fx::fileText(fx::driveC() + "/" + std::string(c.logFile).substr(3));
        // Both openings are 17 characters long. The odd modes 1 and 3 export, the even modes 2 and
        // 4 import.
        EXPECT_EQ(header.substr(0, 17), c.mode % 2 ? "Data Exported on " : "Data Imported on ");
        EXPECT_NE(header.find(c.release2010 ? "Release 2.0\r\n" : "Release 1.2\r\n"), std::string::npos) << header;
        EXPECT_TRUE(w->findChild<QPushButton*>("cb_ok")->isEnabled());
        EXPECT_TRUE(w->findChild<QPushButton*>("cb_cancel")->isEnabled());
        EXPECT_FALSE(dialogs.busy.back());
    }
}

TEST_F(Proceed, AnswerNoLeavesEverythingAsItWas) {
    // Answers are button numbers counted from 1, so on a Yes/No box 2 is No.
    dialogs.answers = {2};
    auto w = proceed(1, "2301 - East");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(w->isfilename(), "");
    EXPECT_EQ(w->ilfilenum(), 0);
    EXPECT_EQ(w->text("st_logfile"), "");
    EXPECT_TRUE(w->findChild<QPushButton*>("cb_ok")->isEnabled());
    // The log file may be created only after the question is answered; a No leaves the folder
    // empty.
    EXPECT_TRUE(std::filesystem::is_empty(fx::driveC()));
}

TEST_F(Proceed, TheLogFileIsNamedAndHeadedByteForByte) {
    struct Case {
        int mode;
        const char* district;
        const char* year;
        const char* user;
        const char* connect;
        const char* name;
        const char* header;
    } cases[] = {
        {1, "0000 - All Districts", "2010-11", " scott ", " STATE_X ", "Xport_All Districts_05January2011.Txt",
         "Data Exported on 05, January, 2011 09:07 by scottSTATE_X\r\n\r\n"
         "Database Version : C:\\Korel\\T4RXport\\T4RXport.Db Release 2.0\r\n\r\n"
         "District Name : 0000 - All Districts\r\n"},
        {2, "2302 - West", "2006-07", "Scott", "STATE_X", "Mport_West_05January2011.Txt",
         "Data Imported on 05, January, 2011 09:07 by ScottSTATE_X\r\n\r\n"
         "Database Version : C:\\Korel\\T4RXport\\T4RXport.Db Release 2.0\r\n\r\n"
         "District Name : 2302 - West\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case has blanks around both values: " scott " and " STATE_X " must come out as
        // "scottSTATE_X", trimmed and joined without a separator.
        signOn.user = c.user;
        signOn.connectString = c.connect;
        auto w = proceed(c.mode, c.district, c.year);
        // The name takes the district without its code: "2302 - West" gives
        // "Mport_West_05January2011.Txt".
        std::string windowsName = std::string("C:\\") + c.name;
        EXPECT_EQ(w->isfilename(), windowsName);
        EXPECT_EQ(w->text("st_logfile"), "Log file : " + windowsName);
        EXPECT_TRUE(w->findChild<QPushButton*>("cb_viewlog")->isEnabled());
        EXPECT_GT(w->ilfilenum(), 0);
        // Read while the window is still alive, so the text must reach the file without waiting
        // for the window to be destroyed.
        EXPECT_EQ(fx::fileText(fx::driveC() + "/" + c.name), c.header);
    }
}

TEST_F(Proceed, ADistrictNameCannotMoveTheLogFileOutOfItsFolder) {
    testdb::exec(*tran_orcl, "INSERT INTO Korel_District VALUES ( '2304', '../..\\Up:Top', 'Madhya' );\n"
                                            "INSERT INTO Korel_Master VALUES ( '23040100101', '2010-11' );\n");
    auto w = proceed(1, "2304 - ../..\\Up:Top");
    // Slash, backslash and colon each become an underscore while the dots stay: "../..\Up:Top"
    // turns into ".._.._Up_Top", a plain file name.
    EXPECT_EQ(w->isfilename(), "C:\\Xport_.._.._Up_Top_05January2011.Txt");
    EXPECT_TRUE(std::filesystem::exists(fx::driveC() + "/Xport_.._.._Up_Top_05January2011.Txt"));
    // The default-constructed iterator is the end, so this counts entries: one log file and no
    // stray folder beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fx::driveC()), {}), 1);
}

TEST_F(Proceed, TheFolderOfTheDriveIsMadeOnANewInstallation) {
    std::filesystem::remove_all(fx::driveC());
    auto w = proceed(1, "2301 - East");
    EXPECT_GT(w->ilfilenum(), 0);
    EXPECT_TRUE(std::filesystem::exists(fx::driveC() + "/Xport_East_05January2011.Txt"));
}

TEST_F(Proceed, ALogFileThatCannotBeOpenedIsReportedAndTheTransferStillRuns) {
    // A folder under the log file's own name makes the open fail whatever rights the account has.
    std::filesystem::create_directories(fx::driveC() + "/Xport_East_05January2011.Txt");
    auto w = proceed(1, "2301 - East");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].event, kUpload2k6);
    // The first box is the question, the second the failed open. The event still calls writeLog,
    // which therefore has to cope with having no open file.
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[1].title, "FileOpen : C:\\Xport_East_05January2011.Txt-1");
    EXPECT_EQ(dialogs.boxes[1].text, "Error in opening C:\\Xport_East_05January2011.Txt\n\nIs a directory");
    EXPECT_FALSE(w->findChild<QPushButton*>("cb_viewlog")->isEnabled());
    EXPECT_EQ(w->text("st_logfile"), "");
}

TEST_F(Proceed, ANameNobodyAnswersIsNotRun) {
    auto w = open(1);
    // 1 means an event ran, -1 that none answers to the name.
    EXPECT_EQ(w->triggerEvent("Ue_Upload_Data_ToDb_2k6"), 1);
    EXPECT_EQ(w->triggerEvent("UE_UPLOAD_DATA_TODB_2K6"), 1);
    // The registered name ends in "_M"; a name that is only its beginning does not match.
    EXPECT_EQ(w->triggerEvent("ue_upload_school_data_todb"), -1);
    EXPECT_EQ(calls.size(), 2u);

    // With no transfer registered at all, Proceed runs to its end and gives its buttons back.
    rt::LibraryList::instance().clear();
    lib.reset();
    calls.clear();
    auto w3 = proceed(3, "0000 - All Districts");
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(w3->findChild<QPushButton*>("cb_ok")->isEnabled());
    EXPECT_TRUE(w3->findChild<QPushButton*>("cb_cancel")->isEnabled());
}

} // namespace

namespace {

// Append, the window's only radio button, stays selected whatever the operator or the program
// does to it, so Proceed always runs its transfer.
TEST_F(Proceed, AppendStaysSelectedAfterAClickItsLetterAndTheProgramClearingIt) {
    auto w = open(1);
    w->activateWindow();
    // Alt+A is a shortcut, and shortcuts reach only the active window, so the test cannot go on
    // without activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    auto* append = w->findChild<QRadioButton*>("rb_append");
    QTest::mouseClick(append, Qt::LeftButton);
    EXPECT_TRUE(append->isChecked()) << "after a click";
    QTest::keyClick(w.get(), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(append->isDown()) << "the letter presses it";
    // The shortcut animates a click: the button goes down at once and a timer releases it. Waiting
    // runs the event loop, without which the timer would not fire.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !append->isDown(); }, 2000)) << "and lets it go";
    EXPECT_TRUE(append->isChecked()) << "after Alt+A";
    append->setChecked(false);
    // No events are processed in between, so the selection must be back by the time setChecked
    // returns.
    EXPECT_TRUE(append->isChecked()) << "after the program clears it";
    choose(*w, "ddlb_blk", "2010-11");
    choose(*w, "ddlb_block", "0000 - All Districts");
    dialogs.answers = {1};
    w->findChild<QPushButton*>("cb_ok")->click();
    ASSERT_EQ(calls.size(), 1u) << "Proceed ran the transfer";
    EXPECT_EQ(calls[0].event, kUpload2k6);
}

} // namespace
