/*
 * Exercises BOM as a counted list of rows. add folds a row into an equal row already present by
 * raising its count. merge adds another BOM's counts row by row. at reads rows by index in
 * first-seen order.
 */
#include "acoustics/packages/BOM.h"

#include <gtest/gtest.h>

using namespace quanvel::acoustics;

TEST(BOM, AddCountsEqualRowsAndKeepsFirstSeenOrder)
{
    BOM bom;
    bom.add({"A", "1", "a"});
    bom.add({"B", "2", "b"});
    // The repeated row matches on all three fields, so it raises A's count to 2 instead of adding
    // a third row.
    bom.add({"A", "1", "a"});
    ASSERT_EQ(bom.size(), 2u);
    EXPECT_EQ(bom.at(0).name, "A");
    EXPECT_EQ(bom.at(0).count, 2);
    EXPECT_EQ(bom.at(1).name, "B");
    EXPECT_EQ(bom.at(1).count, 1);
}

TEST(BOM, MergeAddsCounts)
{
    BOM twoA;
    twoA.add({"A", "1", "a"});
    twoA.add({"A", "1", "a"});
    BOM oneA;
    oneA.add({"A", "1", "a"});
    // merge adds twoA's count of 2 to the existing 1, giving 3. Into an empty BOM it copies the
    // row together with its count.
    oneA.merge(twoA);
    ASSERT_EQ(oneA.size(), 1u);
    EXPECT_EQ(oneA.at(0).count, 3);

    BOM empty;
    empty.merge(twoA);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty.at(0).count, 2);
}

TEST(BOM, MergeIntoItselfChangesNothing)
{
    BOM bom;
    bom.add({"A", "1", "a"});
    // Merging a BOM into itself must not double its counts.
    bom.merge(bom);
    ASSERT_EQ(bom.size(), 1u);
    EXPECT_EQ(bom.at(0).count, 1);
}

TEST(BOM, RowsDifferingInCaseOrTrailingBlankStaySeparate)
{
    BOM bom;
    bom.add({"A", "1", "a"});
    bom.add({"a", "1", "a"});
    // Matching is exact string comparison: a change of case, or a trailing space in the second
    // field, each makes a new row.
    bom.add({"A", "1 ", "a"});
    EXPECT_EQ(bom.size(), 3u);
}

TEST(BOM, AtPastTheEndGivesTheEmptyRow)
{
    BOM bom;
    bom.add({"A", "1", "a"});
    // An index past the end returns a row with empty strings and count 1 rather than failing.
    const BOMInfo& row = bom.at(1);
    EXPECT_TRUE(row.name.empty() && row.sku.empty() && row.description.empty());
    EXPECT_EQ(row.count, 1);
}
