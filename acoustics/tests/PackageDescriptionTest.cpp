/*
 * Loads loudspeaker packages built in memory and checks how the main description is read. loadWith
 * takes the generated standard package, swaps in a given main entry text and name, writes the
 * whole package as archive bytes, and passes them to loadLoudspeakerArchive, which returns a
 * module or null with a reason. The withBeams, algorithms and withConnection helpers wrap
 * fragments in a minimal root, so each test varies only the part it checks. The checks cover
 * element and entry names, numbers and angles read from text, algorithm kinds and their EQ tables,
 * connections, bill-of-materials merging and entry path prefixes.
 */
#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/packages/PackageDescription.h"
#include "acoustics/packages/XmlQueries.h"

#include "tools/lpkgen/Pyxo10.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

using namespace quanvel;
using namespace quanvel::acoustics;

namespace {
/// The standard package's entries (coarse model) with another description.
std::shared_ptr<LoudspeakerImpl> loadWith(const std::string& mainXml, std::string* reason = nullptr,
                                          const std::string& mainName = "Main.xml")
{
    // Generated once and copied on each call, so edits to the main entry never reach the shared
    // base.
    static const lpkgen::PackageSpec base = lpkgen::pyxo10::package(30.0f);
    lpkgen::PackageSpec package = base;
    // The generated package is expected to hold the main entry; its name and bytes are replaced
    // while every other entry stays.
    auto* main = package.find(lpkgen::pyxo10::mainEntry);
    main->name = mainName;
    main->bytes.assign(mainXml.begin(), mainXml.end());
    const auto bytes = lpkgen::packageBytes(package, 0);
    // The juce stream is told to keep an internal copy of the bytes.
    ZipFile archive(std::make_unique<juce::MemoryInputStream>(bytes.data(), bytes.size(), true));
    return loadLoudspeakerArchive(archive, reason);
}

std::string withBeams(const std::string& beams)
{
    // The acoustic path "Acoustics" and the model entry name match the generated package, so these
    // descriptions load a full model.
    return "<Root><Info><Name>M</Name></Info><Acoustical path=\"Acoustics\"><SPM>Pyxo10.spm</SPM><Beams>" + beams +
           "</Beams></Acoustical></Root>";
}

std::string algorithms(std::initializer_list<const char*> names)
{
    std::string xml = "<Algorithms>";
    for (const char* n : names)
    {
        xml += std::string("<Algorithm><Name>") + n + "</Name><EQData path=\"EQ\"><DataFile>";
        // Names containing "piral" point at SpiralEQ.xml and the rest at SpreadEQ.xml, both under
        // the EQ path.
        xml += std::string(n).find("piral") != std::string::npos ? "SpiralEQ.xml" : "SpreadEQ.xml";
        xml += "</DataFile></EQData></Algorithm>";
    }
    return xml + "</Algorithms>";
}

std::string withConnection(const std::string& body)
{
    return "<Root><Info><Name>M</Name></Info><Mechanical><Connections><Connection>" + body +
           "</Connection></Connections></Mechanical></Root>";
}
} // namespace

TEST(PackageDescription, DocumentElementMatchesIgnoringCaseButTheEntryNameDoesNot)
{
    // The root element name matches whatever its case, but the entry must be named exactly
    // Main.xml: "main.xml" is not found, and the reason names the expected entry.
    EXPECT_TRUE(loadWith("<rOOT><Info><Name>A</Name></Info></rOOT>"));
    std::string reason;
    EXPECT_FALSE(loadWith("<Root/>", &reason, "main.xml"));
    EXPECT_EQ(reason, "no entry \"Main.xml\"");
    // A wrong root, malformed XML or an empty entry each fail.
    EXPECT_FALSE(loadWith("<Other/>", &reason));
    EXPECT_FALSE(loadWith("<Root><broken></Root>", &reason));
    EXPECT_FALSE(loadWith("", &reason));
}

TEST(PackageDescription, WithoutSPMTheModuleHasNoAcousticModel)
{
    const auto m = loadWith("<Root><Info><Name> A </Name><Family>F</Family><Desc>D</Desc></Info></Root>");
    ASSERT_TRUE(m);
    // Text is read as written, with spaces kept.
    EXPECT_EQ(m->getName(), " A "); // untrimmed
    EXPECT_EQ(m->getFamily(), "F");
    EXPECT_TRUE(m->getTransducers().empty());
    EXPECT_TRUE(m->getFaces().empty());
}

TEST(PackageDescription, SPMNamingNoEntryGivesNoModule)
{
    std::string reason;
    // The SPM text is not trimmed, so newlines around the name point at an entry that does not
    // exist; the path attribute is also matched with its case.
    EXPECT_FALSE(loadWith("<Root><Acoustical path=\"Acoustics\"><SPM>\nPyxo10.spm\n</SPM></Acoustical></Root>", &reason));
    EXPECT_NE(reason.find("is missing"), std::string::npos) << reason;
    EXPECT_FALSE(loadWith("<Root><Acoustical path=\"acoustics\"><SPM>Pyxo10.spm</SPM></Acoustical></Root>"));
    const auto m = loadWith("<Root><Acoustical path=\"Acoustics\"><SPM>Pyxo10.spm</SPM></Acoustical></Root>");
    ASSERT_TRUE(m);
    // With no name in the description, the name comes from the model, along with its 12
    // transducers.
    EXPECT_EQ(m->getName(), "Pyxo10"); // from the model, as Main.xml gave none
    EXPECT_EQ(m->getTransducers().size(), 12u);
}

TEST(PackageDescription, MaxBeamsText)
{
    struct Case { const char* xml; int beams; };
    // Spaces around a number are allowed, text that is not a number gives 0, a missing element
    // gives 0, and 3.7 keeps its integer part 3.
    for (const auto& c : {Case{"<MaxBeams> 2 </MaxBeams>", 2}, Case{"<MaxBeams>two</MaxBeams>", 0}, Case{"", 0},
                          Case{"<MaxBeams>3.7</MaxBeams>", 3}})
    {
        const auto m = loadWith(withBeams(c.xml));
        ASSERT_TRUE(m) << c.xml;
        EXPECT_EQ(m->getMaxBeamSteers(), c.beams) << c.xml;
    }
}

TEST(PackageDescription, AlgorithmNamesAndTheirTables)
{
    struct Case
    {
        std::string algorithms;
        std::vector<int> kinds;
    };
    // Names match ignoring case and surrounding spaces. An unknown name adds no kind, duplicates
    // are both kept, and kinds come back in ascending order: spiral 3, spread steer 1 and steer 2
    // give 1, 2, 3.
    const Case cases[] = {
        {algorithms({"SymmetricalSpreadSteer"}), {1}},
        {algorithms({" asymmetricalspiral "}), {3}},
        {algorithms({"spread"}), {}},
        {algorithms({"asymmetricalspiral", "asymmetricalspiral"}), {3, 3}},
        {algorithms({"AsymmetricalSpiral", "SymmetricalSpreadSteer", "AsymmetricalSteer"}), {1, 2, 3}},
    };
    for (const auto& c : cases)
    {
        const auto m = loadWith(withBeams("<MaxBeams>2</MaxBeams>" + c.algorithms));
        ASSERT_TRUE(m) << c.algorithms;
        EXPECT_EQ(m->getSupportedAlgorithms(), c.kinds) << c.algorithms;
        for (int kind : c.kinds)
            EXPECT_TRUE(kind == 2 || m->getEQData().at(kind)) << c.algorithms;
        EXPECT_EQ(m->getEQData().count(2), 0u);
    }
}

TEST(PackageDescription, MissingEQTableIsStoredEmpty)
{
    const auto m = loadWith(withBeams(
        "<Algorithms><Algorithm><Name>symmetricalspreadsteer</Name><EQData><DataFile>none.xml</DataFile></EQData>"
        "</Algorithm></Algorithms>"));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->getEQData().count(1), 1u);
    // A table whose file is not found still gets an entry for its kind, holding null.
    EXPECT_FALSE(m->getEQData().at(1));
}

TEST(PackageDescription, Connections)
{
    const auto front = loadWith(withConnection("<Name>M</Name><Position> Front </Position><Yaw>3.141592653589793</Yaw>"));
    ASSERT_TRUE(front);
    ASSERT_EQ(front->getConnections().connections.size(), 1u);
    // Surrounding spaces in the position are ignored, so " Front " gives side 256, and a yaw of
    // exactly π is accepted.
    EXPECT_EQ(front->getConnections().connections[0].side, 256);
    EXPECT_EQ(front->getConnections().name, "M");

    // A position of "top" and a blank name each leave the connection out.
    for (const char* skipped : {"<Name>M</Name><Position>top</Position>", "<Name> </Name><Position>below</Position>"})
    {
        const auto m = loadWith(withConnection(skipped));
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->getConnections().connections.empty()) << skipped;
    }

    const auto turned = loadWith(withConnection("<Name>M</Name><Position>left</Position><Yaw>1.5707963267948966</Yaw>"
                                                "<X>1</X>"));
    ASSERT_TRUE(turned);
    // Yaw π/2 turns (1, 0, 0) into (0, 1, 0), and X = 1 then moves it to (1, 1, 0), so the
    // rotation applies before the translation.
    const auto p = math::TransformPoint(turned->getConnections().connections.at(0).transform, {1, 0, 0});
    EXPECT_NEAR(p.x, 1.0, 1e-12);
    EXPECT_NEAR(p.y, 1.0, 1e-12);
    EXPECT_NEAR(p.z, 0.0, 1e-12);
}

TEST(PackageDescription, ConnectionAnglesOutOfRangeThrow)
{
    struct Case { const char* body; const char* message; };
    // Each value lies just outside a range (3.15 past π, -3.2 below -π, 1.6 past π/2) or is NaN.
    // The loader throws invalid_argument rather than returning null with a reason.
    for (const auto& c : {Case{"<Yaw>3.15</Yaw>", "Invalid connection yaw"}, Case{"<Roll>-3.2</Roll>", "Invalid connection roll"},
                          Case{"<Pitch>1.6</Pitch>", "Invalid connection pitch"}, Case{"<Yaw>nan</Yaw>", "Invalid connection yaw"}})
    {
        try
        {
            loadWith(withConnection(std::string("<Name>M</Name><Position>below</Position>") + c.body));
            ADD_FAILURE() << c.body;
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(PackageDescription, EqualBOMItemsCount)
{
    const auto m = loadWith("<Root><BOM><Item><Name>A</Name><SKU>1</SKU></Item><Item><Name>A</Name><SKU>1</SKU></Item>"
                            "<Item><Name>B</Name></Item></BOM></Root>");
    ASSERT_TRUE(m);
    // Items with the same name and SKU merge into one with count 2; B stays separate and second.
    ASSERT_EQ(m->getBOM().size(), 2u);
    EXPECT_EQ(m->getBOM().at(0).count, 2);
    EXPECT_EQ(m->getBOM().at(1).name, "B");
}

TEST(EntryPathPrefix, JoinsThePathAttributesFromTheRootDown)
{
    const auto root = parseRootDocument(
        "<Root path=\"Pkg\"><Acoustical><SPM path=\"Model\\Data\">M.spm</SPM></Acoustical><X path=\"a/\"/></Root>");
    ASSERT_TRUE(root);
    const auto* spm = firstChild(firstChild(root.get(), "Acoustical"), "SPM");
    // Path attributes from the root down are joined with slashes, backslashes become slashes, and
    // a trailing slash is added. "a/" does not get a second one, and the root alone gives "Pkg/".
    EXPECT_EQ(entryPathPrefix(*root, *spm), "Pkg/Model/Data/");
    EXPECT_EQ(entryPathPrefix(*root, *firstChild(root.get(), "X")), "Pkg/a/");
    EXPECT_EQ(entryPathPrefix(*root, *root), "Pkg/");
}

TEST(PackageDescription, TheFirstTableOfAKindWins)
{
    auto spiral = [](const char* file) {
        return std::string("<Algorithm><Name>asymmetricalspiral</Name><EQData path=\"EQ\"><DataFile>") + file +
               "</DataFile></EQData></Algorithm>";
    };
    const auto missingFirst =
        loadWith(withBeams("<Algorithms>" + spiral("missing.xml") + spiral("SpiralEQ.xml") + "</Algorithms>"));
    ASSERT_TRUE(missingFirst);
    // Both algorithms count as kind 3, but the table comes from the first: a missing first file
    // leaves the kind without a table, even though the second file exists.
    EXPECT_EQ(missingFirst->getSupportedAlgorithms(), (std::vector<int>{3, 3}));
    EXPECT_FALSE(missingFirst->getEQData().at(3));

    const auto foundFirst =
        loadWith(withBeams("<Algorithms>" + spiral("SpiralEQ.xml") + spiral("missing.xml") + "</Algorithms>"));
    ASSERT_TRUE(foundFirst);
    // When the table is found first, it stays even though the later file is missing.
    EXPECT_TRUE(foundFirst->getEQData().at(3));
}
