#pragma once

#include "src/data/UiTypes.h"

namespace quanvel {

// Implemented by everything that draws with theme colours a style sheet cannot
// express. Only top-level objects register with the AppThemeAdapter; they pass
// the theme on to what they own.
class IAppThemeListener
{
public:
    virtual ~IAppThemeListener() = default;

    // Restyle for theme. The reference is valid only during the call.
    virtual void onThemeChanged(const UiTypes::UiTheme& theme) = 0;
};

} // namespace quanvel
