// One unusable package never stops the others: each damaged variant sits in a
// folder with the good package, the scan loads the good one and skips the bad one
// with its file name and reason in the log. A package that is only partly unusable
// loses that part, with a log line; a second package of one model replaces the
// first, with a warning naming both.

#include "PackageTestSupport.h"

#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/packages/PackageCatalogue.h"
#include "acoustics/tests/CapturingLogger.h"
#include "acoustics/packages/PackageLoading.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quanvel::acoustics;
using quanvel::acoustics::testing::CapturingLogger;

namespace {
struct ScanResult
{
    PackageCatalogue::Models models;
    std::vector<std::string> log;
};

/// What a folder scan registers, and what it logs.
ScanResult scan(const juce::File& folder)
{
    CapturingLogger logger;
    PackageCatalogue catalogue;
    catalogue.addFolder(folder.getFullPathName().toStdString());
    return {catalogue.getModels(), logger.lines()};
}

enum class Outcome
{
    Refused,            ///< the good package stays registered
    KeptWithoutSpreadEQ, ///< the damaged package is registered, without its bad EQ table
    ReplacesTheFirst,   ///< the later package of the model is registered
};

struct BrokenCase
{
    const char* fault;
    const char* reason; ///< in the log line that names the damaged file
    Outcome outcome;
    size_t logLines;
};

const BrokenCase brokenCases[] = {
    {"yaw", "Invalid connection yaw", Outcome::Refused, 1},
    {"face-type", "Invalid dxf type", Outcome::Refused, 1},
    {"resolution", "Invalid arguments Polar::ctor", Outcome::Refused, 1},
    {"main-case", "no entry \"Main.xml\"", Outcome::Refused, 1},
    {"zero-length", "acoustic model entry \"Acoustics/Pyxo10.spm\" is empty", Outcome::Refused, 1},
    {"truncated", "directivity level grid", Outcome::Refused, 1},
    {"negative-text", "negative text length -5", Outcome::Refused, 1},
    {"huge-count", "face count: count 2147483392 beyond the end of the entry", Outcome::Refused, 1},
    {"grid-overflow", "header grid 65536 x 65536 x 2 overflows", Outcome::Refused, 1},
    {"driver-polar", "driver \"Driver 6\" names directivity table 7, which the model does not have",
     Outcome::Refused, 1},
    {"driver-transformer", "driver \"Driver 1\" names transformer 99, which the model does not have",
     Outcome::Refused, 1},
    {"zero-model", "acoustic model entry \"Acoustics/Pyxo10.spm\" holds no usable driver", Outcome::Refused, 1},
    {"oversize", "acoustic model entry \"Acoustics/Pyxo10.spm\" is too large: 67108865 bytes, over the cap of 64 MiB",
     Outcome::Refused, 1},
    {"desc-utf8", "\"Main.xml\" cannot be used: the encoding is not UTF-8", Outcome::Refused, 1},
    {"folder", "skipped: it is a folder, not a package file", Outcome::Refused, 1},
    // Loads, and then replaces the good package as well.
    {"eq-tilt", "EQ table \"Acoustics/EQ/SpreadEQ.xml\" dropped: EQ Tilt 12 outside 0 to 10",
     Outcome::KeptWithoutSpreadEQ, 2},
    {"duplicate", "replaces the one in", Outcome::ReplacesTheFirst, 1},
};

void PrintTo(const BrokenCase& c, std::ostream* out)
{
    *out << c.fault;
}

const std::string standardDescription = "Pyxo10 Powered Beam-steering Array Loudspeaker";
} // namespace

class BrokenPackages : public ::testing::TestWithParam<BrokenCase>
{
};

TEST_P(BrokenPackages, CostOnlyWhatIsDamagedAndSayWhy)
{
    const BrokenCase c = GetParam();
    juce::TemporaryFile folderName;
    const juce::File folder = folderName.getFile();
    ASSERT_TRUE(folder.createDirectory());
    const juce::File good = folder.getChildFile("Pyxo10.lpk");
    ASSERT_TRUE(test::standardPackage().copyFileTo(good));
    // Scanned after the good one: the paths are read in order.
    const juce::File broken = folder.getChildFile("sub").getChildFile(test::brokenPackage(c.fault).getFileName());
    if (std::string(c.fault) == "folder")
    {
        // An unpacked package, named like one.
        ASSERT_TRUE(broken.createDirectory());
        ASSERT_TRUE(broken.getChildFile("Main.xml").replaceWithText("<Root/>"));
    }
    else
    {
        ASSERT_TRUE(test::brokenPackage(c.fault).existsAsFile()) << c.fault;
        ASSERT_TRUE(broken.getParentDirectory().createDirectory());
        ASSERT_TRUE(test::brokenPackage(c.fault).copyFileTo(broken));
    }

    const ScanResult result = scan(folder);
    folder.deleteRecursively();
    ASSERT_EQ(result.models.size(), 1u);
    const auto& family = result.models.begin()->second;
    EXPECT_EQ(result.models.begin()->first, "Pyxo");
    ASSERT_EQ(family.size(), 1u);
    const auto module = family.begin()->second;
    ASSERT_TRUE(module);
    EXPECT_EQ(module->getName(), "Pyxo10");
    EXPECT_EQ(module->getTransducers().size(), 12u);
    switch (c.outcome)
    {
    case Outcome::Refused:
        EXPECT_EQ(module->getDescription(), standardDescription);
        EXPECT_TRUE(module->getEQData().at(1));
        break;
    case Outcome::KeptWithoutSpreadEQ:
        // The algorithm stays; its beams fall back to no EQ.
        EXPECT_EQ(module->getSupportedAlgorithms(), (std::vector<int>{1, 2, 3}));
        ASSERT_EQ(module->getEQData().count(1), 1u);
        EXPECT_FALSE(module->getEQData().at(1));
        EXPECT_TRUE(module->getEQData().at(3));
        break;
    case Outcome::ReplacesTheFirst: EXPECT_EQ(module->getDescription(), "Pyxo10, a stray copy"); break;
    }

    ASSERT_EQ(result.log.size(), c.logLines);
    const auto line = std::find_if(result.log.begin(), result.log.end(),
                                   [&](const std::string& l) { return l.find(c.reason) != std::string::npos; });
    ASSERT_NE(line, result.log.end()) << result.log.front();
    EXPECT_NE(line->find(broken.getFileName().toStdString()), std::string::npos) << *line;
    if (c.outcome == Outcome::ReplacesTheFirst)
    {
        EXPECT_NE(line->find(good.getFullPathName().toStdString()), std::string::npos) << *line;
        EXPECT_NE(line->find(broken.getFullPathName().toStdString()), std::string::npos) << *line;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, BrokenPackages, ::testing::ValuesIn(brokenCases),
                         [](const auto& info) {
                             std::string name = info.param.fault;
                             for (auto& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

TEST(BrokenPackages, ReadingTheSameFolderAgainWarnsOfNoCopy)
{
    juce::TemporaryFile folderName;
    const juce::File folder = folderName.getFile();
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_TRUE(test::standardPackage().copyFileTo(folder.getChildFile("Pyxo10.lpk")));
    CapturingLogger logger;
    PackageCatalogue catalogue;
    catalogue.addFolder(folder.getFullPathName().toStdString());
    catalogue.addFolder(folder.getFullPathName().toStdString());
    const auto log = logger.lines();
    folder.deleteRecursively();
    EXPECT_TRUE(log.empty()) << log.front();
    ASSERT_EQ(catalogue.getModels().size(), 1u);
    EXPECT_EQ(catalogue.getModels().begin()->second.size(), 1u);
}

TEST(BrokenPackages, FilesThatAreNoPackagesAreSkippedToo)
{
    juce::TemporaryFile notZip(".lpk");
    ASSERT_TRUE(notZip.getFile().replaceWithText("not a zip"));
    CapturingLogger logger;
    EXPECT_FALSE(tryLoadLoudspeakerPackage(notZip.getFile().getFullPathName().toStdString()));
    EXPECT_FALSE(tryLoadLoudspeakerPackage("/nonexistent/Missing.lpk"));
    const auto log = logger.lines();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("not a readable zip archive"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("Missing.lpk"), std::string::npos) << log[1];
}
