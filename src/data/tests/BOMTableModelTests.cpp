// The bill-of-materials table: bill rows, filler rows, roles, headers and
// indexes outside the bill.
#include "src/data/BOMTableModel.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

using namespace quanvel;

namespace {

constexpr int kLeft = 0x81;   // left, vertically centred
constexpr int kCentre = 0x84; // centred both ways

// Row i holds Item i, SKU-i, Description i and quantity i + 1, so row 1 reads Item 1, SKU-1,
// Description 1 and 2.
acoustics::BOM billOf(int rows)
{
    acoustics::BOM bill;
    for (int i = 0; i < rows; ++i)
        bill.add(acoustics::BOMInfo("Item " + std::to_string(i), "SKU-" + std::to_string(i),
                                    "Description " + std::to_string(i), i + 1));
    return bill;
}

// Searches every captured line, so other log output around the expected text does not fail the
// check.
bool logged(quanvel::test::LogCapture& log, const std::string& text)
{
    const auto texts = log.texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The table shows at least 20 rows. A bill of 2 gives 2 bill rows and 18 filler rows, while 25
// rows show all 25 with no filler; size() counts bill rows only.
TEST(BOMTableModel, ShowsTheBillThenEmptyFillerRowsUpToTwenty)
{
    struct Case
    {
        int billRows;
        int shownRows;
    };
    for (const Case c : {Case{0, 20}, Case{2, 20}, Case{20, 20}, Case{25, 25}}) {
        SCOPED_TRACE(c.billRows);
        BOMTableModel model;
        model.setBom(billOf(c.billRows));
        EXPECT_EQ(model.size(), c.billRows);
        EXPECT_EQ(model.rowCount(), c.shownRows);
        EXPECT_EQ(model.columnCount(), 4);
        // A table has no children.
        EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);

        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 0; column < 4; ++column) {
                const QModelIndex index = model.index(row, column);
                // Filler rows still report an alignment, centred only in the quantity column; edit
                // and tooltip roles have no value in any cell.
                EXPECT_EQ(model.data(index, Qt::TextAlignmentRole), QVariant(column == 3 ? kCentre : kLeft))
                    << row << "," << column;
                EXPECT_FALSE(model.data(index, Qt::EditRole).isValid()) << row << "," << column;
                EXPECT_FALSE(model.data(index, Qt::ToolTipRole).isValid()) << row << "," << column;
                if (row >= c.billRows) {
                    EXPECT_FALSE(model.data(index).isValid()) << "filler " << row << "," << column;
                }
            }
        }
        if (c.billRows > 1) {
            EXPECT_EQ(model.data(model.index(1, 0)), QVariant(QStringLiteral("Item 1")));
            EXPECT_EQ(model.data(model.index(1, 1)), QVariant(QStringLiteral("SKU-1")));
            EXPECT_EQ(model.data(model.index(1, 2)), QVariant(QStringLiteral("Description 1")));
            const QVariant quantity = model.data(model.index(1, 3));
            // Quantity comes back as an unsigned integer variant, not as text.
            EXPECT_EQ(quantity.userType(), int(QMetaType::UInt));
            EXPECT_EQ(quantity.toUInt(), 2u);
        }
    }
}

// These texts survive only if the model reads the bill's std::string texts as UTF-8.
TEST(BOMTableModel, ReadsItsTextsAsUtf8)
{
    acoustics::BOM bill;
    bill.add(acoustics::BOMInfo(u8"Bügel Ø35", u8"SKU-Å", u8"Flugbügel für Öffnungen", 4));
    BOMTableModel model;
    model.setBom(bill);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QString::fromUtf8(u8"Bügel Ø35"));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QString::fromUtf8(u8"SKU-Å"));
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QString::fromUtf8(u8"Flugbügel für Öffnungen"));
}

// Only the four horizontal sections have a display header; other orientations, roles and sections
// outside 0 to 3 give an invalid variant.
TEST(BOMTableModel, HeadersNameTheFourColumnsAcrossOnly)
{
    BOMTableModel model;
    const char* const names[] = {"ITEM", "SKU", "DESCRIPTION", "QUANTITY"};
    for (int section = 0; section < 4; ++section) {
        EXPECT_EQ(model.headerData(section, Qt::Horizontal), QVariant(QString::fromLatin1(names[section])));
        EXPECT_FALSE(model.headerData(section, Qt::Vertical).isValid()) << section;
        EXPECT_FALSE(model.headerData(section, Qt::Horizontal, Qt::TextAlignmentRole).isValid()) << section;
    }
    EXPECT_FALSE(model.headerData(4, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(-1, Qt::Horizontal).isValid());
}

// getBomInfo accepts bill rows only, not filler rows: 2 is one past a bill of 2, and 20 is also
// past the 20 shown rows. Each bad index logs the message with its source location and throws
// std::out_of_range.
TEST(BOMTableModel, AnIndexOutsideTheBillIsLoggedAndThrown)
{
    BOMTableModel model;
    model.setBom(billOf(2));
    EXPECT_EQ(model.getBomInfo(1).name, "Item 1");

    for (const int index : {2, -1, 20}) {
        SCOPED_TRACE(index);
        quanvel::test::LogCapture log;
        try {
            model.getBomInfo(index);
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "Invalid index for table model");
        }
        EXPECT_TRUE(logged(log, "Exception Invalid index for table model occurred @ "
                                "'..\\..\\src\\data\\BOMTableModel::getBomInfo() Line 152'"));
    }

    // The table's data answers an index outside the bill with nothing, and
    // tells the log where.
    quanvel::test::LogCapture log;
    // data() does not throw for a bad index; it logs the same message and returns an invalid
    // variant.
    EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());
    EXPECT_TRUE(logged(log, "Exception Invalid index for table model occurred @ "
                            "'..\\..\\src\\data\\BOMTableModel::data() Line 114'"));
}

// A new bill resets the model exactly once, and modelReset fires after the new bill is in place,
// so the 25 rows have already dropped to the 20-row minimum.
TEST(BOMTableModel, ANewBillResetsTheViewsOnce)
{
    BOMTableModel model;
    model.setBom(billOf(25));
    int aboutToReset = 0;
    int reset = 0;
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, [&] { ++aboutToReset; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] {
        ++reset;
        // Views read the new bill when they are told.
        EXPECT_EQ(model.rowCount(), 20);
    });
    model.setBom(billOf(1));
    EXPECT_EQ(aboutToReset, 1);
    EXPECT_EQ(reset, 1);
    EXPECT_EQ(model.size(), 1);
    // Row 0 of a one-row bill has quantity 1; row 1 is filler.
    EXPECT_EQ(model.data(model.index(0, 3)).toUInt(), 1u);
    EXPECT_FALSE(model.data(model.index(1, 0)).isValid());
}

} // namespace
