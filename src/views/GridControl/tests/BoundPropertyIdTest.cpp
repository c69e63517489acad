/*
 * Checks the table of bound-property identifiers and names against a vocabulary file kept apart
 * from the code, and checks lookup in both directions. Unknown names give -1 and unknown
 * identifiers give an empty name, each with one error log line. Known lookups log nothing.
 */
#include "src/views/GridControl/BoundPropertyId.h"
#include "testing/GridTestSupport.h"
#include "testing/LogCapture.h"

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace quanvel;

namespace {

// The vocabulary as written down independently of the code: "id name" per line.
std::vector<std::pair<int, QString>> readFixture()
{
    std::vector<std::pair<int, QString>> entries;
    QFile file(QStringLiteral(QUANVEL_TEST_DATA_DIR "/bound_property_names.txt"));
    // A missing file gives an empty list, which the size assertion in the test then rejects.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Lines without exactly two fields are skipped. toInt gives 0 for an identifier that does
        // not parse.
        if (fields.size() == 2)
            entries.emplace_back(fields[0].toInt(), fields[1]);
    }
    return entries;
}

} // namespace

TEST(BoundPropertyId, TableMatchesTheVocabularyEntryByEntry)
{
    const auto fixture = readFixture();
    ASSERT_EQ(fixture.size(), 85u);
    // Each identifier must equal its index, and both lookups must agree with the file.
    for (int i = 0; i < kBoundPropertyCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fixture[i].first, i);
        EXPECT_EQ(kBoundPropertyTable[i].id, i);
        EXPECT_EQ(QString::fromLatin1(kBoundPropertyTable[i].name), fixture[i].second);
        EXPECT_EQ(boundPropertyName(i), fixture[i].second);
        EXPECT_EQ(boundPropertyIdFromName(fixture[i].second), i);
    }
    // Entry 85 ends the table, with identifier -1 and a null name.
    EXPECT_EQ(kBoundPropertyTable[85].id, -1);
    EXPECT_EQ(kBoundPropertyTable[85].name, nullptr);
}

TEST(BoundPropertyId, KnownNamesNeedNoLogLine)
{
    test::LogCapture log;
    EXPECT_EQ(boundPropertyIdFromName(QStringLiteral("None")), 0);
    EXPECT_EQ(boundPropertyIdFromName(QStringLiteral("Entity_Name")), 1);
    EXPECT_EQ(boundPropertyIdFromName(QStringLiteral("Beam_EvenessMaxSpl1")), 43);
    EXPECT_EQ(boundPropertyIdFromName(QStringLiteral("Toolbar_ZoomToFit")), 84);
    EXPECT_EQ(boundPropertyName(84), QStringLiteral("Toolbar_ZoomToFit"));
    EXPECT_TRUE(log.lines().empty());
}

TEST(BoundPropertyId, UnknownNamesGiveMinusOneAndAreLogged)
{
    const struct
    {
        QString name;
        std::string logged;
    } cases[] = {
        {QStringLiteral("entity_name"), "Error: unknown beam speaker item name entity_name"},
        {QStringLiteral("Entity_Name "), "Error: unknown beam speaker item name Entity_Name "},
        {QStringLiteral("Beam_EvennessMaxSpl1"), "Error: unknown beam speaker item name Beam_EvennessMaxSpl1"},
        {QString(), "Error: unknown beam speaker item name "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        test::LogCapture log;
        EXPECT_EQ(boundPropertyIdFromName(c.name), -1);
        const auto texts = log.texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], c.logged);
        // The line is logged at error level, which is marked "(E): ".
        EXPECT_NE(log.lines()[0].find("(E): "), std::string::npos);
    }
}

TEST(BoundPropertyId, UnknownIdentifiersGiveNoNameAndAreLogged)
{
    // One past the last entry, a negative identifier and a far one all give an empty name.
    for (const int id : {85, -1, 1000}) {
        SCOPED_TRACE(id);
        test::LogCapture log;
        EXPECT_TRUE(boundPropertyName(id).isEmpty());
        const auto texts = log.texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], "Error: unknown beam speaker item " + std::to_string(id));
    }
}
