/*
 * Sets theme colours on whichever loudspeaker adorner kinds the entity turns out to be, testing
 * each kind in turn. The throw lines of unselected arrays get the same grey in both themes.
 */
#include "src/views/Render/SpeakerAdornerTheme.h"

#include "src/views/Render/BeamSpeakerAdornerEntity.h"
#include "src/views/Render/SpeakerLinesAdornerEntity.h"

namespace quanvel::view {

void ApplySpeakerAdornerTheme(const EntityPtr& entity, bool day)
{
    if (auto adorner = std::dynamic_pointer_cast<SpeakerAdornerEntity>(entity))
        adorner->setColor(QColor(day ? "#000000" : "#FFFFFF"));
    if (auto beams = std::dynamic_pointer_cast<BeamSpeakerAdornerEntity>(entity)) {
        beams->setLineColor(QColor(day ? "#b5b5b5" : "#777777"));
        beams->setInactiveBeamColor(QColor(day ? "#aaaaaa" : "#777777"));
        // The beams' geometry carries these colours: rebuild it.
        beams->markDirty();
    }
    if (auto lines = std::dynamic_pointer_cast<SpeakerLinesAdornerEntity>(entity))
        lines->setColor(QColor("#777777"));
}

} // namespace quanvel::view
