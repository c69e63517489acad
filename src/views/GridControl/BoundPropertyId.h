#pragma once

#include <QString>

#include <cstdint>

namespace quanvel {

// The identifier of a bound-property name. Every editable value of the panels,
// the entity list and the tool bars is named by one fixed vocabulary; the
// adapters dispatch on these names.
using BoundPropertyId = std::int32_t;

// The identifiers by name, for the code that dispatches on them; the values
// are those stored with the names in the table.
namespace BoundProperty {
enum : BoundPropertyId {
    None = 0,
    Entity_Name = 1, Entity_Color = 2, Entity_Transparency = 3, Entity_Visibility = 4, Entity_Lock = 5, Entity_Mute = 6,
    Quad_P0X = 7, Quad_P0Y = 8, Quad_P0Z = 9,
    Quad_FrontWidth = 10, Quad_BackWidth = 11, Quad_BackDepth = 12, Quad_BackHeight = 13, Quad_ListenerHeight = 14,
    Quad_ListenerHeightEnabled = 15, Quad_Rotation = 16,
    Quad_P1X = 17, Quad_P1Y = 18, Quad_P1Z = 19, Quad_P2X = 20, Quad_P2Y = 21, Quad_P2Z = 22, Quad_P3X = 23,
    Quad_P3Y = 24, Quad_P3Z = 25, Quad_P4X = 26, Quad_P4Y = 27, Quad_P4Z = 28,
    Beam_Comments = 29, Beam_Modules = 30, Beam_Beams = 31, Beam_PosX = 32, Beam_PosY = 33, Beam_TopPosition = 34,
    Beam_CenterPosition = 35, Beam_BottomPosition = 36, Beam_YawPosition = 37, Beam_PitchPosition = 38,
    Beam_BeamSelection = 39,
    Cluster_Gain = 40, Cluster_Delay = 41,
    // the first beam
    Beam_AutoManual1 = 42, Beam_EvenessMaxSpl1 = 43, Beam_Manual1 = 44, Beam_MainGain1 = 45, Beam_TopRearDistance1 = 46,
    Beam_TopRearAngle1 = 47, Beam_BottomFrontDistance1 = 48, Beam_BottomFrontAngle1 = 49, Beam_SteeringAngle1 = 50,
    Beam_SpreadingAngle1 = 51, Beam_Smoothing1 = 52,
    // the second beam, the same names ending in 2
    Beam_AutoManual2 = 53, Beam_EvenessMaxSpl2 = 54, Beam_Manual2 = 55, Beam_MainGain2 = 56, Beam_TopRearDistance2 = 57,
    Beam_TopRearAngle2 = 58, Beam_BottomFrontDistance2 = 59, Beam_BottomFrontAngle2 = 60, Beam_SteeringAngle2 = 61,
    Beam_SpreadingAngle2 = 62, Beam_Smoothing2 = 63,
    Spl_Mode = 64, Spl_Freq = 65, Spl_Min_dB = 66, Spl_Max_dB = 67, Spl_Adjust_Spl_Range = 68, Spl_Auto_Adjust = 69,
    Spl_Relative_Or_Absolute = 70, Spl_Res = 71, Spl_ShowSplMap = 72, Spl_AutoCalculate = 73,
    Spl_RecalculateButton = 74,
    Toolbar_AddEntity = 75, Toolbar_DuplicateEntity = 76, Toolbar_Undo = 77, Toolbar_Redo = 78,
    Toolbar_DeleteEntity = 79, Toolbar_ThrowLines = 80, Toolbar_SliderPlan = 81, Toolbar_SliderSide = 82,
    Toolbar_LinkViews = 83, Toolbar_ZoomToFit = 84,
};
} // namespace BoundProperty

// One entry of the vocabulary. The table ends with { -1, nullptr }.
struct BoundPropertyEntry
{
    BoundPropertyId id;
    const char* name;
};

// The whole vocabulary in identifier order, 0 to 84 without gaps, then the end marker.
extern const BoundPropertyEntry kBoundPropertyTable[];
constexpr int kBoundPropertyCount = 85;

// The identifier of the exact (case-sensitive) name; -1 and an error line in
// the log when the vocabulary has no such name.
int boundPropertyIdFromName(const QString& name);

// The name of the identifier; the empty text and an error line in the log for
// an identifier outside the vocabulary.
QString boundPropertyName(int id);

} // namespace quanvel
