#include "acoustics/beams/LoudspeakerClusterImpl.h"
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/packages/PackageCatalogue.h"
#include "acoustics/tests/Pyxo10Modules.h"
#include "acoustics/tests/CapturingLogger.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace quanvel::acoustics {
namespace {

const juce::File kStandard = juce::File(QUANVEL_LPK_STANDARD_DIR).getChildFile("Pyxo10.lpk");
const juce::File kYawFault = juce::File(QUANVEL_LPK_FAULTS_DIR).getChildFile("Pyxo10-yaw.lpk");

using testing::CapturingLogger;

void writeVariant(const juce::File& file, const std::string& family, const std::string& name)
{
    ASSERT_TRUE(testing::writePyxo10Variant(file, family, name));
}

class Registry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kStandard.existsAsFile());
        ASSERT_TRUE(root.createDirectory());
    }
    void TearDown() override { root.deleteRecursively(); }
    void copyStandard(const juce::String& relativePath)
    {
        const juce::File target = root.getChildFile(relativePath);
        ASSERT_TRUE(target.getParentDirectory().createDirectory());
        ASSERT_TRUE(kStandard.copyFileTo(target));
    }
    std::string path() const { return root.getFullPathName().toStdString(); }
    // The registry is the process's and keeps every model it was given: a
    // model of a test's own gets a name that no test before, in this process,
    // has registered (and "Pyxo10" stays the standard module for the others).
    static std::string freshName(const std::string& base)
    {
        static int made = 0;
        return base + "-" + std::to_string(++made);
    }
    // A death test's child process never reaches TearDown: it removes its own folder.
    [[noreturn]] void exitAfterCleanUp(int code) const
    {
        root.deleteRecursively();
        std::exit(code);
    }

    // Unique per process: ctest runs the tests of this fixture in parallel processes.
    const juce::File root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                .getChildFile("quanvel-registry-" + juce::Uuid().toString());
    LoudspeakerRegistry& registry = LoudspeakerRegistry::getInstance();
};

TEST_F(Registry, FindsPackagesInSubfoldersWhateverTheLetterCase)
{
    copyStandard("a/b/Pyxo10.LPK");
    registry.loadFolder(path());
    const auto module = registry.createLoudspeaker("Pyxo10");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->getName(), "Pyxo10");
    EXPECT_EQ(module->getFamily(), "Pyxo");
}

TEST_F(Registry, CopiesAreDistinctWithEqualContents)
{
    copyStandard("Pyxo10.lpk");
    registry.loadFolder(path());
    const auto a = registry.createLoudspeaker("Pyxo10");
    const auto b = registry.createLoudspeaker("Pyxo10");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a.get(), b.get());
    EXPECT_NE(a->getId(), b->getId());
    EXPECT_EQ(a->getName(), b->getName());
    EXPECT_EQ(a->getMaxBeamSteers(), b->getMaxBeamSteers());
    EXPECT_EQ(a->getSupportedAlgorithms(), b->getSupportedAlgorithms());
    EXPECT_EQ(a->getDescendants<Transducer>().size(), 12u);
    EXPECT_EQ(b->getDescendants<Transducer>().size(), 12u);
}

TEST_F(Registry, NamesMatchExactly)
{
    copyStandard("Pyxo10.lpk");
    registry.loadFolder(path());
    EXPECT_EQ(registry.createLoudspeaker(""), nullptr);
    EXPECT_EQ(registry.createLoudspeaker("pyxo10"), nullptr);
    EXPECT_EQ(registry.createLoudspeaker("Pyxo11"), nullptr);
}

TEST_F(Registry, OneModelNameInTwoFamiliesRegistersBoth)
{
    const std::string shared = freshName("Shared"), twin = freshName("Twin");
    writeVariant(root.getChildFile("x/Other.lpk"), "Other", shared);
    writeVariant(root.getChildFile("y/Twin.lpk"), "Other", twin);
    writeVariant(root.getChildFile("Pyxo.lpk"), "Pyxo", shared);
    registry.loadFolder(path());
    const auto module = registry.createLoudspeaker(shared);
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->getFamily() == "Pyxo" || module->getFamily() == "Other");
    EXPECT_NE(registry.createLoudspeaker(twin), nullptr);
}

TEST_F(Registry, ALaterPackageOfTheSameModelReplacesTheEarlierOne)
{
    // The scan reads the tree in path order: "b" after "a".
    const std::string twice = freshName("Twice");
    ASSERT_TRUE(testing::writePyxo10Variant(root.getChildFile("a/Twice.lpk"), "Dup", twice, "1"));
    ASSERT_TRUE(testing::writePyxo10Variant(root.getChildFile("b/Twice.lpk"), "Dup", twice, "2"));
    registry.loadFolder(path());
    const auto module = registry.createLoudspeaker(twice);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->getMaxBeamSteers(), 2);
}

TEST_F(Registry, ABrokenPackageIsSkippedAndLoggedAndTheScanGoesOn)
{
    ASSERT_TRUE(kYawFault.existsAsFile());
    // Sorted first, so that the scan meets it before the good packages.
    ASSERT_TRUE(kYawFault.copyFileTo(root.getChildFile("A-broken.lpk")));
    const std::string later = freshName("Later");
    writeVariant(root.getChildFile("B-good.lpk"), "Pyxo", later);
    CapturingLogger log;
    EXPECT_NO_THROW(registry.loadFolder(path()));
    EXPECT_NE(registry.createLoudspeaker(later), nullptr);
    ASSERT_EQ(log.messages.size(), 1);
    EXPECT_TRUE(log.messages[0].contains("A-broken.lpk")) << log.messages[0];
    EXPECT_TRUE(log.messages[0].contains("Invalid connection yaw")) << log.messages[0];
}

// Linked folders in the tree: each folder is read once, whichever links lead to
// it, and a link back to a folder that holds it is named once and not followed.
struct FolderLinks
{
    const char* name;
    const char* package; ///< where the standard package lies, under the test's folder
    std::vector<std::pair<const char*, const char*>> links; ///< link under "Loudspeakers" -> its target
    const char* loop; ///< the link the one warning names, or none
};

const FolderLinks folderLinks[] = {
    {"LinkToTheParent", "Loudspeakers/Pyxo10.lpk", {{"up", ".."}}, "up"},
    {"LinkFromASubfolderToTheTop", "Loudspeakers/Pyxo10.lpk", {{"Sub/top", ".."}}, "Sub/top"},
    {"TwoLinksToAFolderElsewhere", "Shared/Pyxo10.lpk", {{"A", "../Shared"}, {"B", "../Shared"}}, nullptr},
    {"LinkToASubfolder", "Loudspeakers/Real/Pyxo10.lpk", {{"Link", "Real"}}, nullptr},
};

void PrintTo(const FolderLinks& c, std::ostream* out)
{
    *out << c.name;
}

class RegistryFolderLinks : public Registry, public ::testing::WithParamInterface<FolderLinks>
{
};

TEST_P(RegistryFolderLinks, EachFolderIsReadOnce)
{
    const FolderLinks& c = GetParam();
    copyStandard(c.package);
    const juce::File speakers = root.getChildFile("Loudspeakers");
    for (const auto& [link, target] : c.links)
    {
        const juce::File file = speakers.getChildFile(link);
        ASSERT_TRUE(file.getParentDirectory().createDirectory());
        ASSERT_TRUE(juce::File::createSymbolicLink(file, target, false)) << link;
    }

    // A catalogue of the test's own: the registry may hold this model from elsewhere.
    CapturingLogger log;
    PackageCatalogue catalogue;
    catalogue.addFolder(speakers.getFullPathName().toStdString());
    const auto lines = log.lines();

    ASSERT_EQ(catalogue.getModels().size(), 1u);
    EXPECT_EQ(catalogue.getModels().begin()->first, "Pyxo");
    EXPECT_EQ(catalogue.getModels().begin()->second.count("Pyxo10"), 1u);
    const auto count = [&](const std::string& part) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(part) != std::string::npos; });
    };
    EXPECT_EQ(count("replaces"), 0) << lines.front();
    if (c.loop)
    {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(speakers.getChildFile(c.loop).getFullPathName().toStdString() + " "),
                  std::string::npos)
            << lines[0];
        EXPECT_NE(lines[0].find("not followed"), std::string::npos) << lines[0];
    }
    else
    {
        EXPECT_TRUE(lines.empty()) << lines.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Links, RegistryFolderLinks, ::testing::ValuesIn(folderLinks),
                         [](const auto& info) { return std::string(info.param.name); });

// These need a registry that nothing has filled yet: each runs in a fresh
// process of its own.
class EmptyRegistry : public Registry
{
protected:
    void SetUp() override
    {
        Registry::SetUp();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(EmptyRegistry, MissingFolderSaysSoOnTheDebugOutput)
{
    const std::string missing = path() + "/nowhere";
    EXPECT_EXIT(
        {
            LoudspeakerRegistry::getInstance().loadFolder(missing);
            exitAfterCleanUp(LoudspeakerRegistry::getInstance().createLoudspeaker("Pyxo10") ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "nowhere\n+No loudspeaker files found!");
}

TEST_F(EmptyRegistry, AFilledRegistryStaysQuietOnAnEmptyFolder)
{
    copyStandard("full/Pyxo10.lpk");
    const std::string full = path() + "/full";
    EXPECT_EXIT(
        {
            LoudspeakerRegistry::getInstance().loadFolder(full);
            std::cerr << "filled" << std::endl;
            LoudspeakerRegistry::getInstance().loadFolder(path() + "/none");
            exitAfterCleanUp(0);
        },
        ::testing::ExitedWithCode(0), "^filled\n$");
}

TEST(LoudspeakerClusterFactory, MakesNewEmptyArrays)
{
    const auto a = createLoudspeakerCluster();
    const auto b = createLoudspeakerCluster();
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(std::dynamic_pointer_cast<LoudspeakerClusterImpl>(a), nullptr);
    EXPECT_EQ(a->getComponentCount(), 0u);
    EXPECT_EQ(a->getBeamSteerCount(), 0u);
}

} // namespace
} // namespace quanvel::acoustics
