#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quanvel::lpkgen {

/// Writes the little-endian record stream of an acoustic model entry: 32-bit
/// integers, 32-bit floats and length-prefixed texts.
class RecordWriter
{
public:
    RecordWriter& i32(int32_t value);
    RecordWriter& u32(uint32_t value) { return i32(int32_t(value)); }
    RecordWriter& f32(float value);
    RecordWriter& f32s(const std::vector<float>& values);
    RecordWriter& zeros(size_t floatCount);
    /// An int32 length, then the bytes of text (no terminator).
    RecordWriter& text(const std::string& value);
    RecordWriter& bytes(const void* data, size_t size);

    const std::vector<char>& data() const { return buffer; }
    std::vector<char> take() { return std::move(buffer); }

private:
    std::vector<char> buffer;
};

} // namespace quanvel::lpkgen
