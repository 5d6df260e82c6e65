/*
 * Looks up definitions and typed objects through a list of two libraries: case is ignored, the
 * library appended first wins, and a miss gives null.
 */
#include <gtest/gtest.h>

#include "runtime/core/library.h"

TEST(LibraryList, NamesAreFoundWithoutRegardToCaseInListOrder) {
    rt::LibraryList list;
    auto a = std::make_shared<rt::Library>("a");
    auto b = std::make_shared<rt::Library>("b");
    a->addDefinition("p_zup_keyvar_data_todb_m_2k6", "A");
    // Differs from the name in a only by case; a is appended first, so lookups give "A", not "B".
    b->addDefinition("P_ZUP_KEYVAR_DATA_TODB_M_2K6", "B");
    b->addDefinition("p_only_b", "B2");
    a->addObject("f_center_screen", 7);
    list.append(a);
    list.append(b);
    // Stops the test on null, before the next line dereferences it.
    ASSERT_NE(list.findDefinition("p_zup_keyvar_Data_todb_m_2k6"), nullptr);
    EXPECT_EQ(*list.findDefinition("p_zup_keyvar_Data_todb_m_2k6"), "A");
    EXPECT_EQ(*list.findDefinition("P_Only_B"), "B2");
    EXPECT_EQ(list.findDefinition("p_missing"), nullptr);
    ASSERT_NE(list.find<int>("F_CENTER_SCREEN"), nullptr);
    EXPECT_EQ(*list.find<int>("F_CENTER_SCREEN"), 7);
    EXPECT_EQ(list.find<std::string>("f_center_screen"), nullptr) << "wrong type is not found";
}
