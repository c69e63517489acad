/*
 * Tests the text forms in PropertyMap. setProperty stores each value type as a string under its
 * key, and getProperty parses it back. A read returns false and leaves the target untouched when
 * the key is missing or, for most types, when the text does not match. Doubles are written with
 * six significant digits in the classic locale, so a round trip rounds. Number reads accept a
 * leading prefix, while bools, colours and matrices are read strictly.
 */
#include "src/data/PropertyMap.h"

#include <QColor>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <optional>

using namespace quanvel;
using math::Matrix4T;
using Vec = math::Vector3T<double>;

namespace {

// The text a default Matrix4T is written as: each row between bars, with numbers separated by
// spaces.
const char* const kIdentityText = "| 1 0 0 0 || 0 1 0 0 || 0 0 1 0 || 0 0 0 1 |";

// Returns the text setProperty stores for one double.
std::string written(double value)
{
    PropertyMap map;
    setProperty(map, "v", value);
    return map["v"];
}

// Puts the given text under key "v", as getProperty's input.
PropertyMap mapOf(const std::string& text)
{
    return PropertyMap{{"v", text}};
}

// The elements run from 7 to 22, none being 0 or 1, so a matrix a failed read left alone cannot
// pass for the identity.
Matrix4T sampleMatrix()
{
    Matrix4T m;
    for (int i = 0; i < 16; ++i)
        m[i] = 7.0 + i;
    return m;
}

} // namespace

// Keys come out in byte order, so capitals sort before lowercase and "locked" comes last. Setting
// an existing key replaces its value and keeps the size at 5.
TEST(PropertyMapTest, KeysAreWalkedInByteOrder)
{
    PropertyMap map;
    setProperty(map, "Transform", Matrix4T());
    setProperty(map, "Name", std::string("Stage"));
    setProperty(map, "Locked", false);
    setProperty(map, "Lock", true);
    setProperty(map, "locked", true);
    std::vector<std::string> keys;
    for (const auto& entry : map)
        keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"Lock", "Locked", "Name", "Transform", "locked"}));

    setProperty(map, "Name", std::string("Balcony")); // replaces
    EXPECT_EQ(map.size(), 5u);
    EXPECT_EQ(map["Name"], "Balcony");
}

TEST(PropertyMapTest, DoublesAreWrittenWithSixSignificantDigits)
{
    struct Case { double value; const char* text; };
    const Case cases[] = {
        {0.5, "0.5"}, {12.345678, "12.3457"}, {0.0000001, "1e-07"}, {1234567, "1.23457e+06"},
        {0.1, "0.1"}, {0.00001, "1e-05"}, {0.0001, "0.0001"}, {100, "100"}, {123456, "123456"},
        {-0.0, "-0"}, {-2.5, "-2.5"}, {1.0 / 3.0, "0.333333"}, {1e100, "1e+100"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(c.value), c.text) << c.value;
}

// A user locale with a decimal comma and digit grouping.
struct CommaDecimals : std::numpunct<char>
{
    // As the global locale, this would write 1234.5 as "1.234,5".
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(PropertyMapTest, TextFormsIgnoreTheUsersLocale)
{
    // locale::global returns the old locale. The old one is restored right after the reads, before
    // any expectation, so the comma locale does not carry into later tests.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    PropertyMap map;
    setProperty(map, "d", 1234.5);
    setProperty(map, "i", 1234567);
    setProperty(map, "v", Vec(0.5, 1000.25, -2));
    double d = 0;
    Vec v;
    const bool readD = getProperty(map, "d", d);
    const bool readV = getProperty(map, "v", v);
    std::locale::global(previous);
    EXPECT_EQ(map["d"], "1234.5");
    EXPECT_EQ(map["i"], "1234567");
    EXPECT_EQ(map["v"], "(0.5,1000.25,-2)");
    EXPECT_TRUE(readD);
    EXPECT_EQ(d, 1234.5);
    EXPECT_TRUE(readV);
    EXPECT_EQ(v.y, 1000.25);
}

// A string literal is stored as text, not converted to a bool. Colours always get four channels,
// with alpha 255 written out, and vector parts use the double rule.
TEST(PropertyMapTest, OtherValuesAreWrittenInTheirTextForms)
{
    PropertyMap map;
    setProperty(map, "text", std::string("Stage left"));
    setProperty(map, "literal", "not a bool");
    setProperty(map, "yes", true);
    setProperty(map, "no", false);
    setProperty(map, "int", -42);
    setProperty(map, "orange", QColor(255, 128, 0));
    setProperty(map, "glass", QColor(10, 20, 30, 40));
    setProperty(map, "vector", Vec(1, 2.5, -1.0 / 3.0));
    setProperty(map, "identity", Matrix4T());
    EXPECT_EQ(map["text"], "Stage left");
    EXPECT_EQ(map["literal"], "not a bool");
    EXPECT_EQ(map["yes"], "true");
    EXPECT_EQ(map["no"], "false");
    EXPECT_EQ(map["int"], "-42");
    EXPECT_EQ(map["orange"], "(255,128,0,255)");
    EXPECT_EQ(map["glass"], "(10,20,30,40)");
    EXPECT_EQ(map["vector"], "(1,2.5,-0.333333)");
    EXPECT_EQ(map["identity"], kIdentityText);
}

// Leading whitespace is skipped and text after the number is ignored, so "2,5" reads as 2. With no
// number at all the read fails and value keeps 99.
TEST(PropertyMapTest, ReadsDoubles)
{
    struct Case { const char* text; std::optional<double> expected; };
    const Case cases[] = {
        {"2.5", 2.5}, {"2.5abc", 2.5}, {" 7", 7.0}, {"\t-1e-07", -1e-07}, {"1.23457e+06", 1234570.0},
        {"-0", -0.0}, {"abc", std::nullopt}, {"", std::nullopt}, {" ", std::nullopt},
        {"2,5", 2.0}, {"x2", std::nullopt},
    };
    for (const Case& c : cases) {
        double value = 99;
        const bool ok = getProperty(mapOf(c.text), "v", value);
        EXPECT_EQ(ok, c.expected.has_value()) << '"' << c.text << '"';
        EXPECT_EQ(value, c.expected.value_or(99)) << '"' << c.text << '"';
    }
    double value = 99;
    EXPECT_FALSE(getProperty(PropertyMap{}, "v", value));
    EXPECT_EQ(value, 99);
}

// "12.7" reads as 12, and "5px" as 5. 99999999999 does not fit an int, so the read fails and
// leaves -1.
TEST(PropertyMapTest, ReadsInts)
{
    struct Case { const char* text; std::optional<int> expected; };
    const Case cases[] = {
        {"42", 42}, {"-7", -7}, {" 3", 3}, {"12.7", 12}, {"5px", 5}, {"abc", std::nullopt},
        {"", std::nullopt}, {"99999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        int value = -1;
        const bool ok = getProperty(mapOf(c.text), "v", value);
        EXPECT_EQ(ok, c.expected.has_value()) << '"' << c.text << '"';
        EXPECT_EQ(value, c.expected.value_or(-1)) << '"' << c.text << '"';
    }
}

// Only exact "true" gives true. Any other present text, even "TRUE" or "true ", gives false and
// still reports success. Only a missing key fails.
TEST(PropertyMapTest, ReadsBoolsStrictly)
{
    struct Case { const char* text; bool expected; };
    const Case cases[] = {{"true", true}, {"false", false}, {"TRUE", false}, {"True", false},
                          {"1", false}, {"yes", false}, {"", false}, {"true ", false}};
    for (const Case& c : cases) {
        bool value = !c.expected;
        EXPECT_TRUE(getProperty(mapOf(c.text), "v", value)) << '"' << c.text << '"';
        EXPECT_EQ(value, c.expected) << '"' << c.text << '"';
    }
    bool value = true;
    EXPECT_FALSE(getProperty(PropertyMap{}, "v", value));
    EXPECT_TRUE(value);
}

// Text is read as it stands, spaces and all, and an empty string is a valid value.
TEST(PropertyMapTest, ReadsTexts)
{
    std::string value = "old";
    EXPECT_TRUE(getProperty(mapOf(""), "v", value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(getProperty(mapOf(" (any) text "), "v", value));
    EXPECT_EQ(value, " (any) text ");
    EXPECT_FALSE(getProperty(PropertyMap{}, "v", value));
    EXPECT_EQ(value, " (any) text ");
}

// The text must be exactly four unsigned decimal numbers between parentheses, with no spaces, sign
// or extra characters. Leading zeros are fine, so "(007,8,9,10)" reads as (7,8,9,10).
TEST(PropertyMapTest, ReadsColours)
{
    const QColor unchanged(1, 2, 3, 4);
    // A channel above 255 matches the pattern: the read succeeds with the
    // invalid colour, so that the node holding it still loads.
    const QColor outOfRange;
    struct Case { const char* text; std::optional<QColor> expected; };
    const Case cases[] = {
        {"(255,0,0,255)", QColor(255, 0, 0)},
        {"(10,20,30,40)", QColor(10, 20, 30, 40)},
        {"(0,0,0,0)", QColor(0, 0, 0, 0)},
        {"(007,8,9,10)", QColor(7, 8, 9, 10)},
        {"(256,0,0,255)", outOfRange},
        {"(0,0,0,300)", outOfRange},
        {"(99999999999,0,0,0)", outOfRange},
        {"(255, 0, 0, 255)", std::nullopt},
        {"(255,0,0)", std::nullopt},
        {"(255,0,0,255,1)", std::nullopt},
        {" (255,0,0,255)", std::nullopt},
        {"(255,0,0,255)x", std::nullopt},
        {"(-1,0,0,255)", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        QColor value = unchanged;
        const bool ok = getProperty(mapOf(c.text), "v", value);
        EXPECT_EQ(ok, c.expected.has_value()) << c.text;
        EXPECT_EQ(value, c.expected.value_or(unchanged)) << c.text;
        EXPECT_EQ(value.isValid(), c.expected.value_or(unchanged).isValid()) << c.text;
    }
}

// Whitespace around the numbers and parentheses is accepted, and text after ")" is ignored. The
// separators must be commas, and all three parts and both parentheses are required.
TEST(PropertyMapTest, ReadsVectors)
{
    const Vec unchanged(-9, -9, -9);
    struct Case { const char* text; std::optional<Vec> expected; };
    const Case cases[] = {
        {"(1,2,3)", Vec(1, 2, 3)},
        {"(1, 2, 3)", Vec(1, 2, 3)},
        {" ( 1 , 2 , 3 )", Vec(1, 2, 3)},
        {"(1,2.5,-0.333333)", Vec(1, 2.5, -0.333333)},
        {"(1,2,3) trailing", Vec(1, 2, 3)},
        {"(1e-07,1.23457e+06,-0)", Vec(1e-07, 1234570, -0.0)},
        {"(1;2;3)", std::nullopt},
        {"1,2,3", std::nullopt},
        {"(1,2,3", std::nullopt},
        {"(1,2)", std::nullopt},
        {"(1,x,3)", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        Vec value = unchanged;
        const bool ok = getProperty(mapOf(c.text), "v", value);
        EXPECT_EQ(ok, c.expected.has_value()) << c.text;
        const Vec expected = c.expected.value_or(unchanged);
        EXPECT_EQ(value.x, expected.x) << c.text;
        EXPECT_EQ(value.y, expected.y) << c.text;
        EXPECT_EQ(value.z, expected.z) << c.text;
    }
}

// All sixteen numbers must parse, or the target keeps sampleMatrix untouched. Rows may be split by
// any whitespace, including a newline, and a fifth row after four good rows is ignored.
TEST(PropertyMapTest, ReadsMatricesWholeOrNotAtAll)
{
    const std::string identity = kIdentityText;
    const std::string row = "| 1 0 0 0 |";
    struct Case { std::string text; bool ok; };
    const Case cases[] = {
        {identity, true},
        {"|1 0 0 0||0 1 0 0||0 0 1 0||0 0 0 1|", true},
        {"  | 1 0 0 0 |  | 0 1 0 0 | | 0 0 1 0 |\n| 0 0 0 1 |", true},
        {identity + "| 5 5 5 5 |", true}, // a fifth row is ignored
        {row, false},
        {row + row + row, false},
        {"| 1 0 0 0 || 0 1 0 0 || 0 0 1 0 || 0 0 0 |", false},
        {"| 1 0 0 0 || 0 1 0 0 || 0 0 1 0 || 0 0 0 1 0 |", false},
        {"| 1 0 0 0 || 0 1 x 0 || 0 0 1 0 || 0 0 0 1 |", false},
        {"( 1 0 0 0 )( 0 1 0 0 )( 0 0 1 0 )( 0 0 0 1 )", false},
        {"", false},
    };
    for (const Case& c : cases) {
        Matrix4T value = sampleMatrix();
        EXPECT_EQ(getProperty(mapOf(c.text), "v", value), c.ok) << c.text;
        const Matrix4T expected = c.ok ? Matrix4T() : sampleMatrix();
        EXPECT_EQ(value.elements(), expected.elements()) << c.text;
    }
}

// Every double passes through six significant digits: 0.123456789 comes back as 0.123457,
// 1234567.8 as 1234570, and 98765.4321 as 98765.4. The int minimum and the colour come back
// exactly.
TEST(PropertyMapTest, RoundTripsRoundToSixSignificantDigits)
{
    Matrix4T m;
    m(0, 0) = 0.123456789;
    m(0, 3) = 1234567.8;
    m(1, 2) = -1e-9;
    m(2, 1) = 1.0 / 3.0;
    const Vec v(1.0 / 3.0, 1e-10, 98765.4321);
    const QColor colour(12, 34, 56, 78);

    PropertyMap map;
    setProperty(map, "m", m);
    setProperty(map, "v", v);
    setProperty(map, "c", colour);
    setProperty(map, "i", std::numeric_limits<int>::min());
    setProperty(map, "d", 2.0 / 3.0);

    Matrix4T readM = sampleMatrix();
    Vec readV;
    QColor readC;
    int readI = 0;
    double readD = 0;
    ASSERT_TRUE(getProperty(map, "m", readM));
    ASSERT_TRUE(getProperty(map, "v", readV));
    ASSERT_TRUE(getProperty(map, "c", readC));
    ASSERT_TRUE(getProperty(map, "i", readI));
    ASSERT_TRUE(getProperty(map, "d", readD));
    EXPECT_EQ(readM(0, 0), 0.123457);
    EXPECT_EQ(readM(0, 3), 1234570.0);
    EXPECT_EQ(readM(1, 2), -1e-9);
    EXPECT_EQ(readM(2, 1), 0.333333);
    EXPECT_EQ(readM(3, 3), 1.0);
    EXPECT_EQ(readV.x, 0.333333);
    EXPECT_EQ(readV.y, 1e-10);
    EXPECT_EQ(readV.z, 98765.4);
    EXPECT_EQ(readC, colour);
    EXPECT_EQ(readI, std::numeric_limits<int>::min());
    EXPECT_EQ(readD, 0.666667);
}
