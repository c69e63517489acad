#pragma once

#include "src/views/GridControl/BoundPropertiesGrid.h"

#include <vector>

namespace quanvel {

class BindableProperty;

// The "SURFACE PROPERTIES" panel of the venue tab: reference point P0, front
// and back widths, back depth and height, rotation, the four corners and the
// ear height with its show/hide switch of the one selected surface. It holds
// no surface data: the entity list is its listener and the venue adapter
// pushes the surface's values into it by name.
//
// The corner fields are world coordinates, and a typed corner moves along one
// local axis of the surface: the two agree only when the surface is turned by
// a whole number of quarter turns, so only then are the corner fields editable.
class SurfacePropertiesControl : public BoundPropertiesGrid
{
public:
    SurfacePropertiesControl();
    ~SurfacePropertiesControl() override;

    void createProperties() override;
    void layoutProperties() override;

    // Forwards every event; a typed rotation then decides whether the corner
    // fields can be edited.
    void onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                const QVariant& value) override;
    // A pushed rotation decides it the same way.
    bool updateBoundPropertyValue(const QString& name, const QVariant& value) override;
    // A disabled panel (no single surface, or a locked one) keeps its corner
    // fields disabled whatever the rotation; enabled again, the rule decides.
    void setPropertiesEnabled(bool enabled, bool resetValue) override;

    // True when the rotation (radians) is a whole number of quarter turns,
    // within 0.00001 rad.
    static bool isQuarterTurn(double rotation);

private:
    void applyCornerRule(double rotation);

    // Quad_P1X, Quad_P1Y, Quad_P1Z, Quad_P2X … Quad_P4Z; owned by the grid.
    std::vector<BindableProperty*> m_cornerPointFields;
    bool m_panelEnabled = true;
};

} // namespace quanvel
