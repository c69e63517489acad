#pragma once

#include "src/data/UiTypes.h"

namespace quanvel {

// Implemented by the owners of the workspace tool bars, which move them to the
// top or the right of their views.
class IToolbarPositionListener
{
public:
    virtual ~IToolbarPositionListener() = default;

    // The reference is valid only during the call.
    virtual void onToolbarPositionChanged(const UiTypes::ToolbarPosition& position) = 0;
};

} // namespace quanvel
