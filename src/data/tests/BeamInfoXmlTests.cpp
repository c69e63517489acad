/*
 * Tests writeBeamInfoXml, which appends an XML document describing a beam array to a QString.
 * Arrays come from makeArray; each test edits one and writes it. The output is then either
 * compared byte for byte with a stored file or parsed with QDomDocument. Parsed documents are
 * walked along a fixed path to the Beams of the first preset, where Property leaves are read by
 * name.
 */
#include "src/data/Export/BeamInfoXml.h"
#include "testing/Loudspeakers.h"
#include "testing/TestFiles.h"

#include <QDomDocument>
#include <QDomElement>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace quanvel;
using quanvel::test::makeArray;

namespace {

// The setters take radians and the document shows degrees, so cases scale degrees here; -20
// degrees must come out as SteerAngle -20.0.
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// Writes into an empty string, so the result holds only the document.
QString documentOf(const std::shared_ptr<BeamSpeakerClusterNode>& node)
{
    QString text;
    writeBeamInfoXml(text, node);
    return text;
}

// The folder is the string QUANVEL_TEST_DATA_DIR, joined to the file name at compile time.
QString goldenPath()
{
    return QStringLiteral(QUANVEL_TEST_DATA_DIR "/beam_info_one_module.xml");
}

// The leaves ("Property" elements) directly under the "Properties" child of element.
QList<QDomElement> leavesOf(const QDomElement& element)
{
    QList<QDomElement> leaves;
    const QDomElement properties = element.firstChildElement(QStringLiteral("Properties"));
    for (QDomElement e = properties.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        leaves.append(e);
    return leaves;
}

// A sentinel is returned when no leaf has the name, so a missing leaf can never match an expected
// empty value.
QString valueOf(const QList<QDomElement>& leaves, const QString& name)
{
    for (const auto& leaf : leaves)
        if (leaf.attribute(QStringLiteral("name")) == name)
            return leaf.attribute(QStringLiteral("value"));
    return QStringLiteral("<missing>");
}

QStringList childNames(const QDomElement& element)
{
    QStringList names;
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names.append(e.tagName());
    return names;
}

// Takes the first child of each name from the root down to the first Preset. A missing step gives
// a null element with no children, so the result is an empty list rather than an error.
QList<QDomElement> beamsOf(const QDomDocument& doc)
{
    QList<QDomElement> beams;
    const QDomElement preset = doc.documentElement()
                                   .firstChildElement(QStringLiteral("Arrays"))
                                   .firstChildElement(QStringLiteral("Array"))
                                   .firstChildElement(QStringLiteral("Design"))
                                   .firstChildElement(QStringLiteral("Presets"))
                                   .firstChildElement(QStringLiteral("Preset"));
    const QDomElement container = preset.firstChildElement(QStringLiteral("Beams"));
    for (QDomElement e = container.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        beams.append(e);
    return beams;
}

// A parse failure is reported with the parser's message and line, and the document is still
// returned, so the caller's checks fail on content.
QDomDocument parse(const QString& text)
{
    QDomDocument doc;
    QString error;
    int line = 0;
    EXPECT_TRUE(doc.setContent(text, &error, &line)) << error.toStdString() << " at line " << line;
    return doc;
}

} // namespace

// One module, one shaded beam steered 10 degrees, a name and a note that need escaping:
// the receiver reads the document literally, so it is compared byte for byte.
TEST(BeamInfoXml, OneModuleMatchesTheStoredDocument)
{
    REQUIRE_STANDARD_PACKAGE();
    auto array = makeArray(1);
    array->setName("Stage & <Left> \"A\"");
    array->setUserNote("front fill & <cue>");
    array->setPitch(-5.0 * kRadiansPerDegree);
    array->setSteering(0, 10.0 * kRadiansPerDegree);
    // Shading makes the drivers' gain factors differ.
    array->setSmoothing(0, true);
    ASSERT_NEAR(array->getSteering(0), 10.0 * kRadiansPerDegree, 1e-9);

    const QByteArray actual = documentOf(array).toUtf8();
    // With QUANVEL_UPDATE_GOLDEN set, the stored file is rewritten from the current output before
    // the comparison, which then passes by construction.
    if (qEnvironmentVariableIsSet("QUANVEL_UPDATE_GOLDEN")) {
        ASSERT_TRUE(test::writeBytes(goldenPath(), actual));
    }
    const QByteArray golden = test::readBytes(goldenPath());
    ASSERT_FALSE(golden.isEmpty()) << goldenPath().toStdString();
    // Compared as std::string so a failure prints both texts.
    EXPECT_EQ(actual.toStdString(), golden.toStdString());
}

TEST(BeamInfoXml, ThreeModulesWithTwoBeamsKeepTheStructure)
{
    REQUIRE_STANDARD_PACKAGE();
    auto array = makeArray(3, 2, 2);
    // Beam 1 is set to algorithm 3 so the two beams differ: algorithm 2 writes a SteerAngle leaf
    // and algorithm 3 writes none.
    array->setAlgorithm(1, 3);
    ASSERT_EQ(array->getBeamCount(), 2u);
    ASSERT_EQ(array->getAlgorithm(0), 2);
    ASSERT_EQ(array->getAlgorithm(1), 3);

    const QString text = documentOf(array);
    const QDomDocument doc = parse(text);
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("Pyxo10"));
    const QDomElement arrayElement = root.firstChildElement(QStringLiteral("Arrays")).firstChildElement();
    EXPECT_EQ(childNames(arrayElement), (QStringList{"Physical", "Design"}));
    const QDomElement design = arrayElement.firstChildElement(QStringLiteral("Design"));
    EXPECT_EQ(childNames(design), (QStringList{"Properties", "Presets"}));
    EXPECT_EQ(valueOf(leavesOf(design), QStringLiteral("ModuleCount")), QStringLiteral("3"));
    const QDomElement preset = design.firstChildElement().nextSiblingElement().firstChildElement();
    EXPECT_EQ(childNames(preset), (QStringList{"Properties", "Beams"}));

    const QStringList head{"Index", "Algorithm", "DistanceTop", "DistanceBottom", "AngleTop", "AngleBottom", "BeamGain", "GainShade"};
    const QStringList tail{"ArrayEQGain", "ArrayEQFrequency", "ArrayEQTilt"};
    struct Expected
    {
        const char* algorithm;
        QStringList angles;
    };
    const Expected expected[] = {
        {"Asymmetric Delay", {"SteerAngle"}},
        {"Asymmetric Spiral", {}},
    };

    const auto beams = beamsOf(doc);
    ASSERT_EQ(beams.size(), 2);
    // Each beam's leaves are the eight head properties, the algorithm's angle leaves, one Delay
    // and Gain pair for each of the 36 drivers, then the three EQ leaves, in that order.
    for (unsigned b = 0; b < 2; ++b) {
        SCOPED_TRACE(b);
        const auto leaves = leavesOf(beams[int(b)]);
        const auto taps = array->getSteeringTaps(b);
        ASSERT_EQ(taps.size(), 36u);

        QStringList names;
        for (const auto& leaf : leaves)
            names.append(leaf.attribute(QStringLiteral("name")));
        QStringList wanted = head + expected[b].angles;
        for (int j = 0; j < 36; ++j)
            wanted << "Delay" << "Gain";
        wanted += tail;
        EXPECT_EQ(names, wanted);
        EXPECT_EQ(valueOf(leaves, QStringLiteral("Index")), QString::number(b));
        EXPECT_EQ(valueOf(leaves, QStringLiteral("Algorithm")), QLatin1String(expected[b].algorithm));

        // Each driver's delay in microseconds, then its linear gain factor.
        const int first = head.size() + expected[b].angles.size();
        // first is 9 for beam 0 (eight head leaves plus SteerAngle) and 8 for beam 1; driver j's
        // pair sits at first + 2j and first + 2j + 1.
        for (int j = 0; j < 36; ++j) {
            const QDomElement delay = leaves[first + 2 * j];
            const QDomElement gain = leaves[first + 2 * j + 1];
            EXPECT_EQ(delay.attribute(QStringLiteral("driver")), QString::number(j));
            EXPECT_EQ(gain.attribute(QStringLiteral("driver")), QString::number(j));
            EXPECT_EQ(delay.attribute(QStringLiteral("units")), QStringLiteral("usec"));
            EXPECT_EQ(gain.attribute(QStringLiteral("units")), QStringLiteral("dB"));
            // Delays are held in seconds and written in microseconds. The tolerance is relative,
            // plus 1e-9 so that a zero delay is still allowed rounding.
            const double us = taps[std::size_t(j)].totalDelay * 1e6;
            EXPECT_NEAR(delay.attribute(QStringLiteral("value")).toDouble(), us, std::abs(us) * 1e-5 + 1e-9) << j;
            const double g = taps[std::size_t(j)].gain;
            EXPECT_NEAR(gain.attribute(QStringLiteral("value")).toDouble(), g, std::abs(g) * 1e-5) << j;
        }
    }

    // Written again from the parsed tree, nothing is lost.
    EXPECT_EQ(parse(doc.toString(4)).toString(4), doc.toString(4));
}

// Whole distances print without a decimal (15) and others as needed (1.4), while angles always
// keep one decimal (-20.0, 0.0), and shading prints as On.
TEST(BeamInfoXml, NumbersAreFormattedAsTheReceiverReadsThem)
{
    REQUIRE_STANDARD_PACKAGE();
    struct Case
    {
        const char* what;
        std::function<void(BeamSpeakerClusterNode&)> edit;
        const char* leaf;
        const char* value;
    };
    const Case cases[] = {
        {"steered -20 degrees", [](BeamSpeakerClusterNode& a) { a.setSteering(0, -20.0 * kRadiansPerDegree); },
         "SteerAngle", "-20.0"},
        {"top distance 15 m", [](BeamSpeakerClusterNode& a) { a.setTopRear(0, 0.0, 15.0); }, "DistanceTop", "15"},
        {"bottom distance 1.4 m", [](BeamSpeakerClusterNode& a) { a.setBottomFront(0, 0.0, 1.4); },
         "DistanceBottom", "1.4"},
        {"no spread", [](BeamSpeakerClusterNode& a) { a.setSpreading(0, 0.0); }, "SpreadAngle", "0.0"},
        {"smoothing on", [](BeamSpeakerClusterNode& a) { a.setSmoothing(0, true); }, "GainShade", "On"},
    };
    // A fresh one-module array per case, so only that case's edit differs from the defaults.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto array = makeArray(1);
        c.edit(*array);
        const auto beams = beamsOf(parse(documentOf(array)));
        ASSERT_EQ(beams.size(), 1);
        EXPECT_EQ(valueOf(leavesOf(beams[0]), QLatin1String(c.leaf)), QLatin1String(c.value));
    }
}

TEST(BeamInfoXml, EmptyNoteHasAnEmptyValueAndNoUnits)
{
    REQUIRE_STANDARD_PACKAGE();
    auto array = makeArray(2);
    const QString text = documentOf(array);
    // An empty note is still written as a Comments property, with an empty value and no units
    // attribute.
    EXPECT_TRUE(text.contains(QStringLiteral("<Property name=\"Comments\" value=\"\"/>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<Property name=\"ModuleCount\" value=\"2\"/>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Property name=\"Description\" value=\"preset #1\"/>")));
}

TEST(BeamInfoXml, NoNodeLeavesTheTextAndAnArrayWithoutBeamsHasEmptyBeams)
{
    QString text = QStringLiteral("kept");
    // A null node returns at once and leaves the text untouched.
    writeBeamInfoXml(text, nullptr);
    EXPECT_EQ(text, QStringLiteral("kept"));

    // No modules, so no beams: the document still has its frame.
    auto bare = BeamSpeakerClusterNode::create(acoustics::createLoudspeakerCluster());
    // The same string is reused, so the document is appended after kept; mid(4) drops those four
    // characters before parsing.
    writeBeamInfoXml(text, bare);
    ASSERT_TRUE(text.startsWith(QStringLiteral("kept<?xml version=\"1.0\"")));
    const QDomDocument doc = parse(text.mid(4));
    EXPECT_TRUE(beamsOf(doc).isEmpty());
    // A Beams element with no children is written in self-closing form.
    EXPECT_TRUE(text.contains(QStringLiteral("<Beams/>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Property name=\"ModuleCount\" value=\"0\"/>")));
}
