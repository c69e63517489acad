/*
 * Checks the EQ tables that loadEQData builds from XML held in memory. Kind 1 gives a spread
 * table, which interpolates between angles for each shading state and module count. Kind 3 gives a
 * spiral table, which picks the nearest incident angle, open angle and distance in turn;
 * nearestKey does that picking. The loader must refuse broken, deeply nested,
 * processing-instruction and non-UTF-8 input, and findUnusableEQValue flags out-of-range or
 * non-finite values.
 */
#include "acoustics/packages/EQDataLoader.h"
#include "acoustics/packages/EQDataSpread.h"
#include "acoustics/packages/EQSpiral.h"
#include "acoustics/packages/NearestKey.h"
#include "acoustics/packages/XmlQueries.h"

#include <gtest/gtest.h>

using namespace quanvel::acoustics;

namespace {
// Wraps the text in a ZipStream over its bytes, so the loader reads it the same way it reads a
// packaged file.
std::shared_ptr<IEQData> load(int kind, const std::string& xml)
{
    return loadEQData(kind, ZipFile::ZipStream::fromBytes(xml.data(), xml.size()));
}

// Only ShadingOff is present. Module count 1 has rows at 0, 10 and 20 degrees; the 20-degree row
// pads its LowCutFreq with spaces and has no BoostOrCut. Module count 2 has a single row.
const char* spreadRows = R"(<Root><ShadingOff><Modules count="1">
  <Angle deg="0"><LowCutFreq>100</LowCutFreq><Tilt>1</Tilt><BoostOrCut>-1</BoostOrCut></Angle>
  <Angle deg="10"><LowCutFreq>200</LowCutFreq><Tilt>2</Tilt><BoostOrCut>-2</BoostOrCut></Angle>
  <Angle deg="20"><LowCutFreq> 400 </LowCutFreq><Tilt>3</Tilt></Angle>
</Modules><Modules count="2"><Angle deg="0"><LowCutFreq>7</LowCutFreq></Angle></Modules></ShadingOff></Root>)";
} // namespace

TEST(EQDataSpread, InterpolatesBetweenAnglesAndClampsOutside)
{
    auto table = load(1, spreadRows);
    ASSERT_TRUE(table);
    struct Case { double angle, lowCut; };
    // 5 lies halfway between 0 (100) and 10 (200), giving 150. 15 gives 300 from 200 and 400, so
    // the padded " 400 " still reads as a number. 25 and -5 clamp to the last and first rows.
    for (const auto& c : {Case{5, 150}, Case{10, 200}, Case{25, 400}, Case{-5, 100}, Case{15, 300}})
        EXPECT_DOUBLE_EQ(table->getEQ(EQRequestDataSpread(false, c.angle, 1)).lowCutFreq, c.lowCut) << c.angle;
    // An absent BoostOrCut reads 0, so the interpolation runs towards 0.
    EXPECT_DOUBLE_EQ(table->getEQ(EQRequestDataSpread(false, 15, 1)).boostOrCut, -1.0);
}

TEST(EQDataSpread, AnswersZerosForMissingShadingModulesOrOtherRequests)
{
    auto table = load(1, spreadRows);
    ASSERT_TRUE(table);
    // ShadingOn has no section in the document, so the answer is all zeros.
    EXPECT_EQ(table->getEQ(EQRequestDataSpread(true, 5, 1)).lowCutFreq, 0.0);
    EXPECT_EQ(table->getEQ(EQRequestDataSpread(false, 5, 3)).lowCutFreq, 0.0);
    // A spiral request to a spread table also reads zero.
    EXPECT_EQ(table->getEQ(EQRequestDataSpiral(1, 0, 0, 0)).lowCutFreq, 0.0);
    EXPECT_DOUBLE_EQ(table->getEQ(EQRequestDataSpread(false, 0, 2)).lowCutFreq, 7.0);
}

TEST(EQDataSpread, ModulesWithoutCountAreOneModule)
{
    auto table = load(1, "<Root><ShadingOff><Modules><Angle deg=\"3\"><Tilt>9</Tilt></Angle></Modules></ShadingOff></Root>");
    ASSERT_TRUE(table);
    EXPECT_DOUBLE_EQ(table->getEQ(EQRequestDataSpread(false, 3, 1)).tilt, 9.0);
}

namespace {
const char* spiralRows = R"(<Root><Modules count="2">
<IncidentAngle>0
  <OpenAngle>20
    <Distance meter="5.5"><LowCutFreq>1</LowCutFreq><Tilt>2</Tilt><BoostOrCut>3</BoostOrCut></Distance>
    <Distance meter="10"><LowCutFreq>4</LowCutFreq></Distance>
  </OpenAngle>
  <OpenAngle>40</OpenAngle>
</IncidentAngle>
<IncidentAngle>10
  <OpenAngle>20<Distance meter="5"><LowCutFreq>5</LowCutFreq></Distance></OpenAngle>
</IncidentAngle>
</Modules></Root>)";
} // namespace

TEST(EQSpiral, PicksNearestKeysAtEveryLevel)
{
    auto table = load(3, spiralRows);
    ASSERT_TRUE(table);
    struct Case { double incident, open, distance, lowCut; };
    // Incident 4.9 is nearest 0, then open 20, then distance 5 (the "5.5" key), giving 1. Incident
    // 5 ties and goes to 10, giving 5. Open 39 falls to 20, because 40 holds no distances, and
    // distance 8 is nearer 10, giving 4.
    for (const auto& c : {Case{4.9, 20, 5, 1}, Case{5, 20, 5, 5}, Case{50, 0, 100, 5}, Case{0, 39, 8, 4},
                          Case{0, 20, 7.4, 1}})
        EXPECT_DOUBLE_EQ(table->getEQ(EQRequestDataSpiral(2, c.incident, c.open, c.distance)).lowCutFreq, c.lowCut)
            << c.incident << " " << c.open << " " << c.distance;
    EXPECT_EQ(table->getEQ(EQRequestDataSpiral(1, 0, 20, 5)).lowCutFreq, 0.0);
    EXPECT_EQ(table->getEQ(EQRequestDataSpread(false, 0, 2)).lowCutFreq, 0.0);
}

TEST(EQSpiral, DistanceAttributeReadsAsInteger)
{
    auto spiral = std::dynamic_pointer_cast<EQSpiral>(load(3, spiralRows));
    ASSERT_TRUE(spiral);
    // The table nests module count, incident angle, open angle and distance.
    const auto& distances = spiral->getTable().at(2).at(0.0).at(20.0);
    EXPECT_EQ(distances.count(5.0), 1u);
    EXPECT_EQ(distances.count(5.5), 0u);
    // An OpenAngle without Distance adds nothing.
    EXPECT_EQ(spiral->getTable().at(2).at(0.0).count(40.0), 0u);
}

TEST(NearestKey, TiesGoToTheLargerKey)
{
    const std::map<double, int> keys{{0.0, 0}, {10.0, 1}};
    EXPECT_EQ(nearestKey(keys, 4.9), 0.0);
    EXPECT_EQ(nearestKey(keys, 5.0), 10.0);
    EXPECT_EQ(nearestKey(keys, -3.0), 0.0);
    EXPECT_EQ(nearestKey(keys, 50.0), 10.0);
    // With no keys, the asked value comes back unchanged.
    EXPECT_EQ(nearestKey(std::map<double, int>{}, 7.5), 7.5);
}

TEST(LoadEQData, RefusesWhatIsNoTable)
{
    EXPECT_FALSE(load(2, spreadRows));
    EXPECT_FALSE(load(0, spreadRows));
    EXPECT_FALSE(load(7, spreadRows));
    EXPECT_FALSE(load(1, "<Table/>"));
    EXPECT_FALSE(load(1, "<Root><unclosed>"));
    EXPECT_FALSE(loadEQData(1, nullptr));
    // Accepted although the root's case differs, while the "<Table/>" root is refused.
    EXPECT_TRUE(load(1, "<rOOt/>"));
}

TEST(LoadEQData, RefusesDocumentsNestedBeyondAnyRealTable)
{
    std::string deep = "<Root>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    EXPECT_FALSE(load(1, deep));
}

TEST(LoadEQData, RefusesProcessingInstructionsAfterTheDeclaration)
{
    // The XML parser of the dependency never returns from this one (found by fuzzing).
    EXPECT_FALSE(load(1, "<?" "?><c><?" "?>e"));
    EXPECT_FALSE(load(1, "<Root><ShadingOn><?pi?>x</ShadingOn></Root>"));
    // A byte-order mark and whitespace before the declaration are still accepted.
    EXPECT_TRUE(load(1, "\xEF\xBB\xBF <?xml version=\"1.0\"?>\n<Root/>"));
}

TEST(LoadEQData, RefusesTextThatIsNotUTF8)
{
    // Malformed lead bytes sent the parser past the end of its buffer (found by fuzzing).
    EXPECT_FALSE(load(1, "<?xml version=\"1\xff\xff\xff\xff\xff\xff\xff\xff?>"));
    EXPECT_FALSE(load(1, "<Root>\xe0</Root>"));
    // A complete two-byte UTF-8 sequence passes, while the lone lead byte above is refused.
    EXPECT_TRUE(load(1, "<Root>\xc3\xa9</Root>"));
}

TEST(FindUnusableEQValue, FlagsTiltOutsideZeroToTenAndNonFiniteValues)
{
    struct Case { const char* tilt; const char* boost; bool usable; };
    for (const auto& c : {Case{"0", "1", true}, Case{"10", "-3", true}, Case{"12", "0", false},
                          Case{"-0.5", "0", false}, Case{"1", "nan", false}, Case{"inf", "0", false}})
    {
        const std::string xml = std::string("<Root><ShadingOn><Modules><Angle deg=\"5\"><Tilt>") + c.tilt +
                                "</Tilt><BoostOrCut>" + c.boost + "</BoostOrCut></Angle></Modules></ShadingOn></Root>";
        auto table = load(1, xml);
        ASSERT_TRUE(table);
        // An empty answer means every value is usable: tilt 0 and 10 pass, while 12, -0.5, nan and
        // inf are flagged.
        EXPECT_EQ(findUnusableEQValue(*table).empty(), c.usable) << c.tilt << " " << c.boost;
    }
}
