/*
 * Appends fields to one byte buffer, low byte first; floats go out as their bit pattern through
 * i32, texts as an int32 length before their bytes, and each method returns the writer so calls
 * chain.
 */
#include "tools/lpkgen/RecordWriter.h"

#include <cstring>

namespace quanvel::lpkgen {

RecordWriter& RecordWriter::i32(int32_t value)
{
    // Shifting the unsigned copy keeps negatives well defined: -1 writes four 0xff bytes.
    const auto u = uint32_t(value);
    const char b[4] = {char(u & 0xff), char((u >> 8) & 0xff), char((u >> 16) & 0xff), char((u >> 24) & 0xff)};
    return bytes(b, 4);
}

RecordWriter& RecordWriter::f32(float value)
{
    int32_t bits;
    // memcpy copies the float's bits without type punning.
    std::memcpy(&bits, &value, sizeof bits);
    return i32(bits);
}

RecordWriter& RecordWriter::f32s(const std::vector<float>& values)
{
    for (float v : values)
        f32(v);
    return *this;
}

RecordWriter& RecordWriter::zeros(size_t floatCount)
{
    // Four zero bytes per float, matching f32's width.
    buffer.insert(buffer.end(), floatCount * 4, char(0));
    return *this;
}

RecordWriter& RecordWriter::text(const std::string& value)
{
    i32(int32_t(value.size()));
    return bytes(value.data(), value.size());
}

RecordWriter& RecordWriter::bytes(const void* data, size_t size)
{
    const auto* p = static_cast<const char*>(data);
    buffer.insert(buffer.end(), p, p + size);
    return *this;
}

} // namespace quanvel::lpkgen
