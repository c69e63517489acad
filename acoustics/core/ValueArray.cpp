/*
 * Implements a fixed-length array of band values. Its element-wise operators act only when the
 * receiver is non-empty and of the other array's length, while its scalar operators act on every
 * element.
 */
#include "acoustics/core/ValueArray.h"

namespace quanvel::acoustics
{

ValueArray::ValueArray(std::uint64_t count, double fill) : values_(static_cast<std::size_t>(count), fill)
{
}

bool ValueArray::matches(const ValueArray& other) const
{
    // An empty receiver never matches, so adding a non-empty array to an empty one leaves it empty
    // instead of copying the values in.
    return !values_.empty() && values_.size() == other.values_.size();
}

ValueArray& ValueArray::operator+=(const ValueArray& other)
{
    if (matches(other))
        for (std::size_t i = 0; i < values_.size(); ++i)
            values_[i] += other.values_[i];
    return *this;
}

ValueArray& ValueArray::operator-=(const ValueArray& other)
{
    if (matches(other))
        for (std::size_t i = 0; i < values_.size(); ++i)
            values_[i] -= other.values_[i];
    return *this;
}

ValueArray& ValueArray::operator*=(const ValueArray& other)
{
    if (matches(other))
        for (std::size_t i = 0; i < values_.size(); ++i)
            values_[i] *= other.values_[i];
    return *this;
}

ValueArray& ValueArray::operator+=(double value)
{
    // On an empty array this does nothing and needs no length check.
    for (double& v : values_)
        v += value;
    return *this;
}

ValueArray& ValueArray::operator*=(double value)
{
    for (double& v : values_)
        v *= value;
    return *this;
}

} // namespace quanvel::acoustics
