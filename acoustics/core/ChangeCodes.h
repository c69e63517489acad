#pragma once

namespace quanvel::acoustics {

// The one table of change codes of the engine. Codes 0 to 31 may pass through
// a notifier; 1 to 4 and 14 are raised straight into the facade's collector.
enum ChangeCode : int {
    ClusterAdded = 1,
    ClusterRemoved = 2,
    SurfaceAdded = 3,
    SurfaceRemoved = 4,
    ComponentAdded = 5,
    ComponentRemoved = 6,
    MuteChanged = 7,
    GainChanged = 8,
    DelayChanged = 10,
    BeamChanged = 11,
    TransformChanged = 12,
    EnvironmentChanged = 13,
    FieldPointsChanged = 14,
};

} // namespace quanvel::acoustics
