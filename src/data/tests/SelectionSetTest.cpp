/*
 * Tests the selection set, which keeps a selected flag for each added identifier. Selected() lists
 * the selected ones in ascending order, and Add() on a known identifier clears its flag. Remove()
 * returns how many entries it dropped. SetSelected() on an identifier never added or already
 * removed changes nothing.
 */
#include "src/data/SelectionSet.h"

#include <gtest/gtest.h>

using namespace quanvel;
using Ids = std::vector<SelectionSet::Identifier>;

TEST(SelectionSetTest, SelectedAreListedInIdentifierOrder)
{
    SelectionSet set;
    for (SelectionSet::Identifier id : {9u, 4u, 7u, 12u})
        set.Add(id);
    set.SetSelected(9, true);
    set.SetSelected(4, true);
    set.SetSelected(7, true);
    // Selected in the order 9, 4, 7 but listed as 4, 7, 9.
    EXPECT_EQ(set.Selected(), (Ids{4, 7, 9}));
    EXPECT_EQ(set.CountSelected(), 3);

    set.SetSelected(4, false);
    EXPECT_EQ(set.Selected(), (Ids{7, 9}));
}

TEST(SelectionSetTest, EmptyAndUnknownEntries)
{
    SelectionSet set;
    EXPECT_TRUE(set.Selected().empty());
    EXPECT_EQ(set.CountSelected(), 0);

    set.SetSelected(5, true); // never added
    EXPECT_TRUE(set.Selected().empty());
    EXPECT_EQ(set.Remove(5), 0u);

    set.Add(5);
    EXPECT_TRUE(set.Selected().empty());
    EXPECT_EQ(set.CountSelected(), 0);
}

TEST(SelectionSetTest, AddResetsAndRemoveForgets)
{
    SelectionSet set;
    set.Add(1);
    set.Add(2);
    set.SetSelected(1, true);
    set.SetSelected(2, true);
    set.Add(1); // known entity: back to not selected
    EXPECT_EQ(set.Selected(), (Ids{2}));

    // The first Remove finds one entry, the second finds none.
    EXPECT_EQ(set.Remove(2), 1u);
    EXPECT_EQ(set.Remove(2), 0u);
    set.SetSelected(2, true); // removed: unknown again
    EXPECT_TRUE(set.Selected().empty());
}
