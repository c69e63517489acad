/*
 * Tests ProjectSettings defaults, and when its setters emit signals and mark the project modified.
 * It also tests how ProjectDefinition's clear and modified flag follow the undo stack. Count
 * watches one signal, and each test starts from freshProject().
 */
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Project/Venue.h"
#include "src/data/Undo/UndoManager.h"
#include "testing/FreshProject.h"

#include <gtest/gtest.h>

using namespace quanvel;
using quanvel::test::freshProject;

namespace {

// Counts the emissions of one signal while it lives.
class Count
{
public:
    // The member QObject is the connection's context, so the connection ends when the Count is
    // destroyed and the lambda never reaches a dead counter.
    template <typename Sender, typename Signal>
    Count(Sender* sender, Signal signal)
    {
        QObject::connect(sender, signal, &context, [this] { ++n; });
    }
    int count() const { return n; }

private:
    QObject context;
    int n = 0;
};

} // namespace

TEST(ProjectSettings, FreshProjectHasTheDefaults)
{
    auto& project = freshProject();
    const auto& s = project.settings();
    EXPECT_TRUE(project.fileName().isEmpty());
    EXPECT_FALSE(project.isModified());
    EXPECT_EQ(project.venue().root()->name(), "Venue root");
    EXPECT_EQ(project.venue().root()->childCount(), 0);
    EXPECT_DOUBLE_EQ(s.getTemperature(), 22.0);
    EXPECT_DOUBLE_EQ(s.getHumidity(), 50.0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(s.getViewZoom(i), 60.0);
        EXPECT_TRUE(math::Vec3::IsZero(s.getViewCameraTranslation(i)));
    }
    EXPECT_TRUE(s.getZoomPaired(ProjectSettings::Venue));
    EXPECT_TRUE(s.getZoomPaired(ProjectSettings::Speaker));
    EXPECT_FALSE(s.getAirAbsorptionEnabled());
    EXPECT_FALSE(s.getAutoCalculate());
    EXPECT_TRUE(s.getSplVisibility());
    EXPECT_EQ(s.getSplOctaveMode(), -2);
    EXPECT_DOUBLE_EQ(s.getSplFreqCtr(), 1000.0);
    EXPECT_DOUBLE_EQ(s.getSplLowValue(), 80.0);
    EXPECT_DOUBLE_EQ(s.getSplHighValue(), 112.0);
    EXPECT_TRUE(s.getSplAutoAdjustRange());
    EXPECT_TRUE(s.getSplRelative());
    EXPECT_DOUBLE_EQ(s.getSplResolution(), 1.0);
    EXPECT_TRUE(s.getThrowLines());
    EXPECT_DOUBLE_EQ(s.getDefaultEarHeight(), 1.0);
}

// A change of 1e-15 from 22 lies within the setter's tolerance: no signal fires and the project
// stays unmodified. 22.5 emits temperatureChanged and settingsChanged once each and flips the
// modified flag once.
TEST(ProjectSettings, ChangesWithinTheToleranceAreIgnored)
{
    auto& project = freshProject();
    auto& s = project.settings();
    Count temperature(&s, &ProjectSettings::temperatureChanged);
    Count settings(&s, &ProjectSettings::settingsChanged);
    Count modified(&project, &ProjectDefinition::fileModifiedChanged);
    s.setTemperature(22.0 + 1e-15);
    EXPECT_EQ(temperature.count(), 0);
    EXPECT_EQ(settings.count(), 0);
    EXPECT_FALSE(project.isModified());
    s.setTemperature(22.5);
    EXPECT_EQ(temperature.count(), 1);
    EXPECT_EQ(settings.count(), 1);
    EXPECT_TRUE(project.isModified());
    EXPECT_EQ(modified.count(), 1);
}

// SPL display values are stored but emit no settingsChanged and leave the project unmodified.
// AutoCalculate, by contrast, marks the project.
TEST(ProjectSettings, SplDisplayValuesNeverMarkTheProject)
{
    auto& project = freshProject();
    auto& s = project.settings();
    Count settings(&s, &ProjectSettings::settingsChanged);
    s.setSplLowValue(70.0);
    s.setSplHighValue(100.0);
    s.setSplFreqCtr(2000.0);
    s.setSplOctaveMode(3);
    s.setSplResolution(0.5);
    s.setSplAutoAdjustRange(false);
    s.setSplRelative(false);
    EXPECT_DOUBLE_EQ(s.getSplLowValue(), 70.0);
    EXPECT_EQ(s.getSplOctaveMode(), 3);
    EXPECT_EQ(settings.count(), 0);
    EXPECT_FALSE(project.isModified());
    s.setAutoCalculate(true);
    EXPECT_TRUE(project.isModified());
}

// A view index beyond 0 to 3, or a tab beyond the two named ones, is ignored by the setters, and
// settingsChanged stays silent. The getters then return 0, a zero vector or false.
TEST(ProjectSettings, ViewStateOutOfRangeIsIgnored)
{
    auto& s = freshProject().settings();
    Count settings(&s, &ProjectSettings::settingsChanged);
    s.setViewZoom(4, 10.0);
    s.setViewCameraTranslation(7, {1, 2, 3});
    s.setZoomPaired(static_cast<ProjectSettings::Tab>(2), false);
    EXPECT_EQ(settings.count(), 0);
    EXPECT_DOUBLE_EQ(s.getViewZoom(4), 0.0);
    EXPECT_TRUE(math::Vec3::IsZero(s.getViewCameraTranslation(7)));
    EXPECT_FALSE(s.getZoomPaired(static_cast<ProjectSettings::Tab>(2)));

    std::vector<ProjectSettings::Tab> paired;
    QObject context;
    QObject::connect(&s, &ProjectSettings::zoomIsPairedChanged, &context,
                     [&](ProjectSettings::Tab tab) { paired.push_back(tab); });
    s.setZoomPaired(ProjectSettings::Speaker, false);
    EXPECT_EQ(paired, std::vector<ProjectSettings::Tab>{ProjectSettings::Speaker});
    EXPECT_EQ(settings.count(), 1);
}

TEST(ProjectSettings, NotesKeepPlainLineFeeds)
{
    auto& s = freshProject().settings();
    s.setNotes(QStringLiteral("one\r\ntwo\r\nthree"));
    EXPECT_EQ(s.getNotes(), QStringLiteral("one\ntwo\nthree"));
}

// During resetToDefaults, setters called from its listeners are ignored, so the 99 set in the
// throwLines handler is lost and 60 stays. Field signals come first, then one pairing signal per
// tab in tab order, and settingsChanged comes last.
TEST(ProjectSettings, ResetIgnoresViewStateSetByItsListeners)
{
    auto& s = freshProject().settings();
    s.setViewZoom(0, 10.0);
    s.setThrowLines(false);
    QStringList order;
    QObject context;
    QObject::connect(&s, &ProjectSettings::throwLinesChanged, &context, [&] {
        order << "throwLines";
        s.setViewZoom(0, 99.0);
    });
    QObject::connect(&s, &ProjectSettings::zoomIsPairedChanged, &context,
                     [&](ProjectSettings::Tab tab) { order << QStringLiteral("paired%1").arg(tab); });
    QObject::connect(&s, &ProjectSettings::settingsChanged, &context, [&] { order << "settings"; });
    s.resetToDefaults();
    EXPECT_EQ(order, (QStringList{"throwLines", "paired0", "paired1", "settings"}));
    EXPECT_DOUBLE_EQ(s.getViewZoom(0), 60.0);
    EXPECT_TRUE(s.getThrowLines());
    s.setViewZoom(0, 20.0);  // accepted again once the reset is over
    EXPECT_DOUBLE_EQ(s.getViewZoom(0), 20.0);
}

// clear sets the modified flag to its argument: true leaves a modified untitled project, false an
// unmodified one. Settings go back to their defaults.
TEST(ProjectDefinition, ClearLeavesAnUntitledProject)
{
    auto& project = freshProject();
    project.settings().setTemperature(30.0);
    auto node = makeNode<Node>();
    project.venue().root()->addChild(node);
    project.clear(true);
    EXPECT_TRUE(project.fileName().isEmpty());
    EXPECT_TRUE(project.isModified());
    EXPECT_DOUBLE_EQ(project.settings().getTemperature(), 22.0);
    EXPECT_EQ(project.venue().root()->childCount(), 1);  // the adapters remove nodes
    project.clear(false);
    EXPECT_FALSE(project.isModified());
}

// The modified flag follows the undo stack's clean state: a push sets it, undoing back to the
// clean index clears it, and setClean clears it at the current index.
TEST(ProjectDefinition, ModifiedFollowsTheUndoStack)
{
    auto& project = freshProject();
    auto* stack = UndoManager::Instance().Stack();
    stack->push(new QUndoCommand(QStringLiteral("edit")));
    EXPECT_TRUE(project.isModified());
    stack->undo();
    EXPECT_FALSE(project.isModified());
    stack->redo();
    EXPECT_TRUE(project.isModified());
    stack->setClean();
    EXPECT_FALSE(project.isModified());
}
