#include "src/views/GridControl/BoundPropertyId.h"

#include "src/data/Logging/TidewellLogger.h"

namespace quanvel {

const BoundPropertyEntry kBoundPropertyTable[] = {
    {0, "None"},
    {1, "Entity_Name"},
    {2, "Entity_Color"},
    {3, "Entity_Transparency"},
    {4, "Entity_Visibility"},
    {5, "Entity_Lock"},
    {6, "Entity_Mute"},
    {7, "Quad_P0X"},
    {8, "Quad_P0Y"},
    {9, "Quad_P0Z"},
    {10, "Quad_FrontWidth"},
    {11, "Quad_BackWidth"},
    {12, "Quad_BackDepth"},
    {13, "Quad_BackHeight"},
    {14, "Quad_ListenerHeight"},
    {15, "Quad_ListenerHeightEnabled"},
    {16, "Quad_Rotation"},
    {17, "Quad_P1X"},
    {18, "Quad_P1Y"},
    {19, "Quad_P1Z"},
    {20, "Quad_P2X"},
    {21, "Quad_P2Y"},
    {22, "Quad_P2Z"},
    {23, "Quad_P3X"},
    {24, "Quad_P3Y"},
    {25, "Quad_P3Z"},
    {26, "Quad_P4X"},
    {27, "Quad_P4Y"},
    {28, "Quad_P4Z"},
    {29, "Beam_Comments"},
    {30, "Beam_Modules"},
    {31, "Beam_Beams"},
    {32, "Beam_PosX"},
    {33, "Beam_PosY"},
    {34, "Beam_TopPosition"},
    {35, "Beam_CenterPosition"},
    {36, "Beam_BottomPosition"},
    {37, "Beam_YawPosition"},
    {38, "Beam_PitchPosition"},
    {39, "Beam_BeamSelection"},
    {40, "Cluster_Gain"},
    {41, "Cluster_Delay"},
    {42, "Beam_AutoManual1"},
    {43, "Beam_EvenessMaxSpl1"},
    {44, "Beam_Manual1"},
    {45, "Beam_MainGain1"},
    {46, "Beam_TopRearDistance1"},
    {47, "Beam_TopRearAngle1"},
    {48, "Beam_BottomFrontDistance1"},
    {49, "Beam_BottomFrontAngle1"},
    {50, "Beam_SteeringAngle1"},
    {51, "Beam_SpreadingAngle1"},
    {52, "Beam_Smoothing1"},
    {53, "Beam_AutoManual2"},
    {54, "Beam_EvenessMaxSpl2"},
    {55, "Beam_Manual2"},
    {56, "Beam_MainGain2"},
    {57, "Beam_TopRearDistance2"},
    {58, "Beam_TopRearAngle2"},
    {59, "Beam_BottomFrontDistance2"},
    {60, "Beam_BottomFrontAngle2"},
    {61, "Beam_SteeringAngle2"},
    {62, "Beam_SpreadingAngle2"},
    {63, "Beam_Smoothing2"},
    {64, "Spl_Mode"},
    {65, "Spl_Freq"},
    {66, "Spl_Min_dB"},
    {67, "Spl_Max_dB"},
    {68, "Spl_Adjust_Spl_Range"},
    {69, "Spl_Auto_Adjust"},
    {70, "Spl_Relative_Or_Absolute"},
    {71, "Spl_Res"},
    {72, "Spl_ShowSplMap"},
    {73, "Spl_AutoCalculate"},
    {74, "Spl_RecalculateButton"},
    {75, "Toolbar_AddEntity"},
    {76, "Toolbar_DuplicateEntity"},
    {77, "Toolbar_Undo"},
    {78, "Toolbar_Redo"},
    {79, "Toolbar_DeleteEntity"},
    {80, "Toolbar_ThrowLines"},
    {81, "Toolbar_SliderPlan"},
    {82, "Toolbar_SliderSide"},
    {83, "Toolbar_LinkViews"},
    {84, "Toolbar_ZoomToFit"},
    {-1, nullptr},
};

int boundPropertyIdFromName(const QString& name)
{
    for (const BoundPropertyEntry* entry = kBoundPropertyTable; entry->name != nullptr; ++entry) {
        if (name == QLatin1String(entry->name))
            return entry->id;
    }
    TidewellLogger::instance().log(4, QStringLiteral("Error: unknown beam speaker item name %1").arg(name));
    return -1;
}

QString boundPropertyName(int id)
{
    if (id >= 0 && id < kBoundPropertyCount)
        return QString::fromLatin1(kBoundPropertyTable[id].name);
    TidewellLogger::instance().log(4, QStringLiteral("Error: unknown beam speaker item %1").arg(id));
    return QString();
}

} // namespace quanvel
