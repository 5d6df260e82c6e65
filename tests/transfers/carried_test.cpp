// The page of what the transfers carry (doc/carried-columns.md): the committed page is the one the
// definitions make, and it tells a site what an export and an import leave.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "runtime/core/library.h"
#include "transfers/carried/carried.h"
#include "support/stored_libraries.h"

namespace {

std::string pageOfTheStoredLibraries() {
    rt::LibraryList list;
    testlibs::appendStoredLibraries(list);
    return carried::page(list);
}

TEST(CarriedColumns, TheCommittedPageIsTheOneTheDefinitionsMake) {
    std::ifstream in(T4RX_SOURCE_DIR "/doc/carried-columns.md", std::ios::binary);
    ASSERT_TRUE(in) << "doc/carried-columns.md is missing";
    const std::string committed((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(committed, pageOfTheStoredLibraries()) << "out of date: cmake --build <build> --target t4rx-regen-carried";
}

// What an administrator who exports a state and imports it into an empty one finds.
TEST(CarriedColumns, ThePageSaysWhatTheExportLeavesAndWhatItReadsOtherwise) {
    const std::string page = pageOfTheStoredLibraries();
    for (const char* says : {
             // The export runs the 34-column teacher definition of the 2006 format.
             "| `p_zup_teacher_Data_todb_m_2k6` | Teacher Data | `korel_teacher` | 34 of 39 | `post_status`, "
             "`disability_type`, `deputation_yn`, `scienceupto`, `cwsntrained_yn` |\n",
             // A null school status is read as 0.
             "| `p_zup_keyvar_Data_todb_m_2k6` | KeyVar Data | `korel_keyvar` | all 16 | `schstatus` is read as "
             "`Nvl( SchStatus, 0 )`: an empty value arrives as 0 |\n",
             "| `p_zup_keyvar_Data_Fromdb_m_2k6` | KeyVar Data | `korel_keyvar` | all 16 |  |\n",
             "\n## Tables no transfer carries\n\n`korel_enrcentxam912`, `korel_tchcatmedium`, `korel_vardesc`: "
             "neither exported nor imported by the transfers above.\n",
             // The seven no code names, and the one only the 33-stage export (which nothing starts) names.
             "starts them: `p_zup_bldstatus_codes_todb_m_2k6`, `p_zup_bndrywall_codes_todb_m_2k6`, "
             "`p_zup_disability912_data_todb_m_2k6`, `p_zup_enrcentxam912_data_todb_m_2k6`, `p_zup_mdm1_data_todb_2010`, "
             "`p_zup_tchcatmedium_data_todb_m_2k6`, `p_zup_teacher_data_todb_2010`, `p_zup_vardesc_data_todb_m_2k6`.\n",
         })
        EXPECT_NE(page.find(says), std::string::npos) << "the page says:\n" << says << "\n\n" << page;
}

} // namespace
