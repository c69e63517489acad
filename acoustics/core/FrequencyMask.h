/*
 * A set of band flags held in one 32-bit word, compared and intersected as plain integers.
 */
#pragma once

#include <cstdint>

namespace quanvel::acoustics
{

// Which bands of the 28-band grid a response covers: bit i stands for band i.
class FrequencyMask
{
public:
    static constexpr std::uint32_t AllBands = 0xFFFFFFFFu;

    FrequencyMask() = default;
    explicit FrequencyMask(std::uint32_t bits) : bits_(bits) {}
    FrequencyMask(const FrequencyMask&) = default;
    FrequencyMask& operator=(const FrequencyMask&) = default;
    virtual ~FrequencyMask() = default;

    std::uint32_t getBits() const { return bits_; }
    void setBits(std::uint32_t bits) { bits_ = bits; }
    // Bands from 32 up answer false rather than shifting past the width of the word.
    bool isSet(unsigned band) const { return band < 32 && ((bits_ >> band) & 1u) != 0; }
    bool sharesBandWith(const FrequencyMask& other) const { return (bits_ & other.bits_) != 0; }

    bool operator==(const FrequencyMask& other) const { return bits_ == other.bits_; }
    bool operator!=(const FrequencyMask& other) const { return bits_ != other.bits_; }

private:
    // By default every one of the 32 bits is set, including bits 28 to 31, which lie beyond the
    // grid.
    std::uint32_t bits_ = AllBands;
};

} // namespace quanvel::acoustics
