// One unusable package never stops the others: each damaged variant sits in a
// folder with the good package, the scan loads the good one and skips the bad one
// with its file name and reason in the log.

#include "PackageTestSupport.h"

#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/tests/CapturingLogger.h"
#include "acoustics/packages/PackageLoading.h"

#include <gtest/gtest.h>

using namespace quanvel::acoustics;
using quanvel::acoustics::testing::CapturingLogger;

namespace {
struct ScanResult
{
    std::vector<std::shared_ptr<LoudspeakerImpl>> loaded;
    std::vector<std::string> log;
};

/// What a folder scan does with each package file.
ScanResult scan(const juce::File& folder)
{
    CapturingLogger logger;
    ScanResult result;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, true, "*.lpk"))
        if (auto module = tryLoadLoudspeakerPackage(file.getFullPathName().toStdString()))
            result.loaded.push_back(module);
    result.log = logger.lines();
    return result;
}

struct BrokenCase
{
    const char* fault;
    const char* reason;
};

const BrokenCase brokenCases[] = {
    {"yaw", "Invalid connection yaw"},
    {"face-type", "Invalid dxf type"},
    {"resolution", "Invalid arguments Polar::ctor"},
    {"main-case", "no entry \"Main.xml\""},
    {"zero-length", "acoustic model entry \"Acoustics/Pyxo10.spm\" is missing or empty"},
    {"truncated", "directivity level grid"},
    {"negative-text", "negative text length -5"},
    {"huge-count", "face count: count 2147483392 beyond the end of the entry"},
    {"grid-overflow", "header grid 65536 x 65536 x 2 overflows"},
    {"eq-tilt", "EQ Tilt 12 outside 0 to 10"},
};
} // namespace

class BrokenPackages : public ::testing::TestWithParam<BrokenCase>
{
};

TEST_P(BrokenPackages, AreSkippedWithTheirReasonWhileTheGoodOneLoads)
{
    const BrokenCase c = GetParam();
    juce::TemporaryFile folderName;
    const juce::File folder = folderName.getFile();
    ASSERT_TRUE(folder.createDirectory());
    const juce::File broken = test::brokenPackage(c.fault);
    ASSERT_TRUE(broken.existsAsFile()) << broken.getFullPathName();
    ASSERT_TRUE(test::standardPackage().copyFileTo(folder.getChildFile("Pyxo10.lpk")));
    ASSERT_TRUE(folder.getChildFile("sub").createDirectory());
    ASSERT_TRUE(broken.copyFileTo(folder.getChildFile("sub").getChildFile(broken.getFileName())));

    const ScanResult result = scan(folder);
    ASSERT_EQ(result.loaded.size(), 1u);
    EXPECT_EQ(result.loaded.front()->getName(), "Pyxo10");
    EXPECT_EQ(result.loaded.front()->getTransducers().size(), 12u);
    ASSERT_EQ(result.log.size(), 1u);
    const std::string& line = result.log.front();
    EXPECT_NE(line.find(broken.getFileName().toStdString()), std::string::npos) << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    folder.deleteRecursively();
}

INSTANTIATE_TEST_SUITE_P(Faults, BrokenPackages, ::testing::ValuesIn(brokenCases),
                         [](const auto& info) {
                             std::string name = info.param.fault;
                             for (auto& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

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
