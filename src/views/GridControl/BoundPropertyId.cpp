/*
 * Maps bound-property identifiers to their names and back through one static table built from the
 * identifier constants. Lookup by name scans the table in order until the entry with a null name.
 * Lookup by identifier indexes the table directly, which works only because entry i holds
 * identifier i. Both lookups log unknown input and return a sentinel: -1 for a name, an empty
 * string for an identifier.
 */
#include "src/views/GridControl/BoundPropertyId.h"

#include "src/data/Logging/TidewellLogger.h"

namespace quanvel {

// Each entry's name is spelled as its constant, so the two cannot drift apart.
#define ENTRY(name)                                                                                                    \
    {                                                                                                                  \
        BoundProperty::name, #name                                                                                     \
    }

// Position matters: boundPropertyName reads this array at the index equal to the identifier, so
// each entry must sit at the slot of its constant's value, with None at 0. An entry placed
// anywhere else would shift every later lookup. A new entry also needs kBoundPropertyCount raised,
// and the null-name marker must stay last, because the name search stops there.
const BoundPropertyEntry kBoundPropertyTable[] = {
    ENTRY(None),
    ENTRY(Entity_Name),
    ENTRY(Entity_Color),
    ENTRY(Entity_Transparency),
    ENTRY(Entity_Visibility),
    ENTRY(Entity_Lock),
    ENTRY(Entity_Mute),
    ENTRY(Quad_P0X),
    ENTRY(Quad_P0Y),
    ENTRY(Quad_P0Z),
    ENTRY(Quad_FrontWidth),
    ENTRY(Quad_BackWidth),
    ENTRY(Quad_BackDepth),
    ENTRY(Quad_BackHeight),
    ENTRY(Quad_ListenerHeight),
    ENTRY(Quad_ListenerHeightEnabled),
    ENTRY(Quad_Rotation),
    ENTRY(Quad_P1X),
    ENTRY(Quad_P1Y),
    ENTRY(Quad_P1Z),
    ENTRY(Quad_P2X),
    ENTRY(Quad_P2Y),
    ENTRY(Quad_P2Z),
    ENTRY(Quad_P3X),
    ENTRY(Quad_P3Y),
    ENTRY(Quad_P3Z),
    ENTRY(Quad_P4X),
    ENTRY(Quad_P4Y),
    ENTRY(Quad_P4Z),
    ENTRY(Beam_Comments),
    ENTRY(Beam_Modules),
    ENTRY(Beam_Beams),
    ENTRY(Beam_PosX),
    ENTRY(Beam_PosY),
    ENTRY(Beam_TopPosition),
    ENTRY(Beam_CenterPosition),
    ENTRY(Beam_BottomPosition),
    ENTRY(Beam_YawPosition),
    ENTRY(Beam_PitchPosition),
    ENTRY(Beam_BeamSelection),
    ENTRY(Cluster_Gain),
    ENTRY(Cluster_Delay),
    ENTRY(Beam_AutoManual1),
    ENTRY(Beam_EvenessMaxSpl1),
    ENTRY(Beam_Manual1),
    ENTRY(Beam_MainGain1),
    ENTRY(Beam_TopRearDistance1),
    ENTRY(Beam_TopRearAngle1),
    ENTRY(Beam_BottomFrontDistance1),
    ENTRY(Beam_BottomFrontAngle1),
    ENTRY(Beam_SteeringAngle1),
    ENTRY(Beam_SpreadingAngle1),
    ENTRY(Beam_Smoothing1),
    ENTRY(Beam_AutoManual2),
    ENTRY(Beam_EvenessMaxSpl2),
    ENTRY(Beam_Manual2),
    ENTRY(Beam_MainGain2),
    ENTRY(Beam_TopRearDistance2),
    ENTRY(Beam_TopRearAngle2),
    ENTRY(Beam_BottomFrontDistance2),
    ENTRY(Beam_BottomFrontAngle2),
    ENTRY(Beam_SteeringAngle2),
    ENTRY(Beam_SpreadingAngle2),
    ENTRY(Beam_Smoothing2),
    ENTRY(Spl_Mode),
    ENTRY(Spl_Freq),
    ENTRY(Spl_Min_dB),
    ENTRY(Spl_Max_dB),
    ENTRY(Spl_Adjust_Spl_Range),
    ENTRY(Spl_Auto_Adjust),
    ENTRY(Spl_Relative_Or_Absolute),
    ENTRY(Spl_Res),
    ENTRY(Spl_ShowSplMap),
    ENTRY(Spl_AutoCalculate),
    ENTRY(Spl_RecalculateButton),
    ENTRY(Toolbar_AddEntity),
    ENTRY(Toolbar_DuplicateEntity),
    ENTRY(Toolbar_Undo),
    ENTRY(Toolbar_Redo),
    ENTRY(Toolbar_DeleteEntity),
    ENTRY(Toolbar_ThrowLines),
    ENTRY(Toolbar_SliderPlan),
    ENTRY(Toolbar_SliderSide),
    ENTRY(Toolbar_LinkViews),
    ENTRY(Toolbar_ZoomToFit),
    {-1, nullptr},
};

#undef ENTRY

int boundPropertyIdFromName(const QString& name)
{
    // A linear search of at most 85 comparisons. The match against QLatin1String is exact and
    // case-sensitive, so "entity_name" finds nothing and falls through to the log line.
    for (const BoundPropertyEntry* entry = kBoundPropertyTable; entry->name != nullptr; ++entry) {
        if (name == QLatin1String(entry->name))
            return entry->id;
    }
    // Any text outside the table ends here; the caller receives -1, which is otherwise only the
    // end marker's identifier.
    TidewellLogger::instance().log(LogLevel::Error,
                                   QStringLiteral("Error: unknown beam speaker item name %1").arg(name));
    return -1;
}

QString boundPropertyName(int id)
{
    // The bounds check keeps out negative identifiers and index 85, the end marker. For example,
    // 84 gives "Toolbar_ZoomToFit", while 85 logs and gives an empty string.
    if (id >= 0 && id < kBoundPropertyCount)
        return QString::fromLatin1(kBoundPropertyTable[id].name);
    TidewellLogger::instance().log(LogLevel::Error, QStringLiteral("Error: unknown beam speaker item %1").arg(id));
    return QString();
}

} // namespace quanvel
