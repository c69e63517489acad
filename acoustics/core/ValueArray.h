#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quanvel::acoustics
{

// An owned array of doubles, one value per frequency band (or per grid entry).
// Element-wise operations with an array of another length leave the receiver as
// it was and report nothing: callers combine spectra of one fixed band grid, and
// a mismatch only means that one of them is empty.
class ValueArray
{
public:
    ValueArray() = default;
    explicit ValueArray(std::uint64_t count, double fill = 0.0);

    std::uint64_t getCount() const { return values_.size(); }
    bool isEmpty() const { return values_.empty(); }

    double* data() { return values_.data(); }
    const double* data() const { return values_.data(); }
    double& operator[](std::size_t i) { return values_[i]; }
    double operator[](std::size_t i) const { return values_[i]; }

    double* begin() { return values_.data(); }
    double* end() { return values_.data() + values_.size(); }
    const double* begin() const { return values_.data(); }
    const double* end() const { return values_.data() + values_.size(); }

    ValueArray& operator+=(const ValueArray& other);
    ValueArray& operator-=(const ValueArray& other);
    ValueArray& operator*=(const ValueArray& other);
    ValueArray& operator+=(double value);
    ValueArray& operator*=(double value);

    bool operator==(const ValueArray& other) const { return values_ == other.values_; }
    bool operator!=(const ValueArray& other) const { return values_ != other.values_; }

private:
    bool matches(const ValueArray& other) const;

    std::vector<double> values_;
};

} // namespace quanvel::acoustics
