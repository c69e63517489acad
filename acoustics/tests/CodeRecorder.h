#pragma once

#include "acoustics/core/PropChangeListener.h"

#include <algorithm>
#include <vector>

namespace quanvel::acoustics::testing {

// Records every change code a notifier raises, in order.
struct CodeRecorder : PropChangeListener
{
    void propChanged(int code) override { codes.push_back(code); }
    int count(int code) const
    {
        return static_cast<int>(std::count(codes.begin(), codes.end(), code));
    }

    std::vector<int> codes;
};

} // namespace quanvel::acoustics::testing
