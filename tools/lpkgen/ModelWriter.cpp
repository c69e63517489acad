/*
 * Serialises a ModelSpec into an acoustic-model entry through a RecordWriter. The header comes
 * first, then four count-prefixed sections of transformers, polars, drivers and faces, in that
 * order. The version word of the header, of each transformer and of each polar decides which
 * optional fields are written. The same spec with a lower version therefore gives shorter records.
 * gridValueCount states how long a level grid should be, but writeModel writes levelGrid as given
 * and never checks it against that count.
 */
#include "tools/lpkgen/ModelSpec.h"
#include "tools/lpkgen/RecordWriter.h"

#include <cmath>
#include <string>

namespace quanvel::lpkgen {

// Degrees go to radians and back, so d can differ from the input in its last bits, and the
// truncations then follow d. If d comes back as exactly 10: (18+1)·36·28 = 19,152 values. Zero,
// negative and NaN resolutions give 0.
uint32_t gridValueCount(float resolutionDegrees)
{
    const double r = double(resolutionDegrees) * 0.017453292519943295;
    const double d = r * 57.29577951308232;
    if (!(d > 0.0))
        return 0;
    return uint32_t((std::trunc(180.0 / d) + 1.0) * std::trunc(360.0 / d)) * uint32_t(bandCount);
}

namespace {
void writeHeader(RecordWriter& w, const ModelSpec& m)
{
    const auto v = uint32_t(m.version);
    w.i32(m.version).text(m.name).text(m.maker);
    if (v >= 0x10000004u)
        w.text(m.description).text(m.revision);
    for (float f : m.box)
        w.f32(f);
    w.i32(0).f32(m.componentValue);
    w.zeros(3).i32(0).zeros(3).i32(0);
    if (v >= 0x10000006u)
        w.zeros(3);
    if (v >= 0x10000005u)
        w.i32(0); // block A: absent
    if (v >= 0x10000006u)
    {
        w.i32(m.blockB.present ? 1 : 0);
        if (m.blockB.present)
        {
            w.i32(0).f32(0.0f).i32(m.blockB.a).i32(m.blockB.b).i32(m.blockB.c).i32(0);
            // The product is taken in 64 bits so large dimensions cannot wrap. Zeros are written
            // only for counts from 1 to 2^24−1, so an oversized grid leaves just its dimension
            // words.
            const int64_t count = int64_t(m.blockB.a) * m.blockB.b * m.blockB.c;
            if (count > 0 && count < (int64_t(1) << 24))
                w.zeros(size_t(count));
        }
    }
}

void writeTransformer(RecordWriter& w, const TransformerSpec& t)
{
    w.i32(t.version).text(t.name).i32(t.levelCode).i32(t.id);
    if (uint32_t(t.version) > 0x10000000u)
        w.i32(0).i32(0).i32(0);
}

void writePolar(RecordWriter& w, const PolarSpec& p)
{
    const auto v = uint32_t(p.version);
    w.i32(p.version).text(p.name).text("");
    if (v >= 0x10000004u)
        w.text("").text("");
    w.text("").f32(p.resolutionDegrees);
    for (float f : p.box)
        w.f32(f);
    w.i32(0).f32(0.0f).zeros(3).i32(p.id).zeros(3).text(p.label).i32(0);
    // Only band arrays 1 to 7 go here. The eighth follows the 3-vector, and only from version
    // 0x10000006 on.
    for (int k = 0; k < 7; ++k)
        w.f32s(p.bandArrays[size_t(k)]);
    w.f32s(p.levelGrid);
    if (v >= 0x10000005u)
    {
        // The flag reports whether a delay grid follows; it is 0 when delayGrid is empty.
        w.zeros(4).i32(p.delayGrid.empty() ? 0 : 1);
        w.f32s(p.delayGrid);
    }
    if (v >= 0x10000006u)
    {
        for (float f : p.vector)
            w.f32(f);
        w.f32s(p.bandArrays[7]);
    }
    if (v >= 0x10000007u)
        w.u32(p.bandMask);
}

void writeDriver(RecordWriter& w, const DriverSpec& d)
{
    w.i32(0).text(d.name);
    for (float f : d.angles)
        w.f32(f);
    for (float f : d.position)
        w.f32(f);
    w.f32(d.gainFactor).i32(d.transformerId).i32(d.polarId);
}

void writeFace(RecordWriter& w, const FaceSpec& f)
{
    w.i32(f.recordType);
    switch (f.recordType)
    {
    case 2:
        w.i32(0).i32(f.faceType);
        for (const auto& corner : f.corners)
            for (float c : corner)
                w.f32(c);
        w.i32(0).i32(0);
        break;
    // Types 3 to 5 get bodies of zeros, of fixed lengths 11, 27 and 12 bytes.
    case 3: w.bytes(std::string(11, '\0').data(), 11); break;
    case 4: w.bytes(std::string(27, '\0').data(), 27); break;
    case 5: w.bytes(std::string(12, '\0').data(), 12); break;
    default: break; // 0 carries nothing; other types are invalid and end the entry here
    }
}
} // namespace

std::vector<char> writeModel(const ModelSpec& model)
{
    RecordWriter w;
    writeHeader(w, model);
    // Each section is preceded by its element count as a 32-bit word, and the records follow in
    // vector order.
    w.i32(int32_t(model.transformers.size()));
    for (const auto& t : model.transformers)
        writeTransformer(w, t);
    w.i32(int32_t(model.polars.size()));
    for (const auto& p : model.polars)
        writePolar(w, p);
    w.i32(int32_t(model.drivers.size()));
    for (const auto& d : model.drivers)
        writeDriver(w, d);
    w.i32(int32_t(model.faces.size()));
    for (const auto& f : model.faces)
        writeFace(w, f);
    return w.take();
}

} // namespace quanvel::lpkgen
