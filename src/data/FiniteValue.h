#pragma once

// A NaN or an infinity stored in the model would be written to the project
// file as a text that no reader accepts, so the next load would lose the whole
// project. Setters ask here first and keep their old value when refused.

#include "src/math/Matrix4T.h"
#include "src/math/Vector3T.h"

#include <string>

namespace quanvel {

bool IsFinite(double value);
bool IsFinite(const math::Vec3& value);
bool IsFinite(const math::Matrix4T& value);

// True for a finite value; otherwise logs "Refused non-finite <what> of <owner>"
// at error level and returns false.
template <typename T>
bool AcceptFinite(const T& value, const char* what, const std::string& owner);

void LogNonFinite(const char* what, const std::string& owner);

template <typename T>
bool AcceptFinite(const T& value, const char* what, const std::string& owner)
{
    if (IsFinite(value))
        return true;
    LogNonFinite(what, owner);
    return false;
}

} // namespace quanvel
