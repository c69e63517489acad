/*
 * Reads a loudspeaker package's acoustic model entry into a LoudspeakerImpl, in the order the
 * entry lays it out: a header, then counted lists of transformers, directivity tables and drivers,
 * and last the outline faces. Every read goes through CheckedReader, which checks counts and value
 * arrays against the bytes left and turns damage the stream has noted into a PackageError that
 * names the record. Geometry, levels and delays must be finite. The tables, drivers and
 * transformers reach the module together only after all three lists are read, and the faces come
 * after them.
 */
#include "acoustics/packages/AcousticModelReader.h"

#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/packages/ModelReads.h"
#include "acoustics/packages/PackageError.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace quanvel::acoustics {

namespace {
// Directivity records hold band arrays of this many values, and the older mask derivation sets one
// bit per band, so the minimum record size below depends on it.
constexpr unsigned bands = 28;
constexpr double pi = 3.141592653589793;
constexpr double halfPi = 1.5707963267948966;

// Smallest size of each record kind, so that a count can be checked against the
// bytes left before any record is read.
constexpr int64_t minTransformerBytes = 4 + 4 + 4 + 4;
// The fixed fields of a directivity record plus its seven band arrays, 88 + 7 * 28 * 4 = 872
// bytes; the grids are left out because their size depends on the resolution.
constexpr int64_t minPolarBytes = 4 + 3 * 4 + 4 + 24 + 4 + 4 + 12 + 4 + 12 + 4 + 4 + 7 * bands * 4;
constexpr int64_t minDriverBytes = 4 + 4 + 12 + 12 + 4 + 4 + 4;
constexpr int64_t minFaceBytes = 4;

// A negative version, cast to unsigned, counts as at least every gate, so the reader then expects
// every optional field.
bool atLeast(int32_t version, uint32_t gate)
{
    return uint32_t(version) >= gate;
}

/// The entry with checks: every count and size against the bytes that remain, and
/// every sign of damage the stream noted, turned into a refusal that names the
/// place.
class CheckedReader
{
public:
    explicit CheckedReader(ZipFile::ZipStream& s) : stream(s) {}

    int32_t i32() { return stream.readInt(); }
    double f32() { return double(stream.readFloat()); }
    std::string text() { return readModelString(stream); }
    void ignore(int64_t bytes) { stream.skip(bytes); }

    // Dividing the bytes left, instead of multiplying the count, keeps a huge count from wrapping;
    // with 10 bytes left 2 values fit, so a count of 3 is refused.
    ValueArray floats(uint64_t count, const char* what)
    {
        if (count > uint64_t(stream.getRemaining()) / 4)
            fail(std::string(what) + ": " + std::to_string(count) + " values beyond the end of the entry");
        return readModelFloats(stream, unsigned(count));
    }

    /// A record count; 0 or less means none.
    int32_t count(const char* what, int64_t minRecordBytes)
    {
        const int32_t n = i32();
        // Damage is checked before n is trusted as a count.
        check(what);
        // Each record needs at least minRecordBytes: with 100 bytes left and 16-byte records, 6
        // passes and 7 is refused. Counts of 0 or less skip the test and come back as 0.
        if (n > 0 && n > stream.getRemaining() / minRecordBytes)
            fail(std::string(what) + ": count " + std::to_string(n) + " beyond the end of the entry");
        return n > 0 ? n : 0;
    }

    // Callers check after a group of reads, so the refusal names the record in which the damage
    // turned up.
    void check(const std::string& where)
    {
        if (stream.isDamaged())
            fail(where + ": " + stream.getDamage());
    }

    // Each refusal made here is a PackageError prefixed with the entry's name; readFaces throws
    // std::invalid_argument for an unknown face type instead.
    [[noreturn]] void fail(const std::string& reason) { throw PackageError("acoustic model entry, " + reason); }

private:
    ZipFile::ZipStream& stream;
};

// True for an empty array.
bool allFinite(const ValueArray& values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Most header fields are skipped; only the name, the description (read only past the 0x10000004
// gate) and a component value are kept, and the optional blocks depend on the version and on a
// flag read just before each.
void readHeader(CheckedReader& in, LoudspeakerImpl& module)
{
    const int32_t version = in.i32();
    const std::string name = in.text();
    in.text();
    std::string description;
    if (atLeast(version, 0x10000004))
    {
        description = in.text();
        in.text();
    }
    in.ignore(6 * 4 + 4);
    const double value = in.f32();
    in.ignore(3 * 4 + 4 + 3 * 4 + 4);
    if (atLeast(version, 0x10000006))
        in.ignore(3 * 4);
    if (atLeast(version, 0x10000005) && in.i32() != 0)
    {
        in.ignore(4);
        in.check("header");
        // Two point lists of 12 bytes a point, each counted and then skipped.
        for (int list = 0; list < 2; ++list)
        {
            const int32_t points = in.count("header point list", 12);
            in.ignore(int64_t(points) * 12);
        }
    }
    if (atLeast(version, 0x10000006) && in.i32() != 0)
    {
        in.ignore(4 + 4);
        // Read into int64 so that the products below are formed in 64 bits.
        const int64_t a = in.i32(), b = in.i32(), c = in.i32();
        in.ignore(4);
        in.check("header");
        // The 32-bit product of the file format; a product that does not fit is
        // not a grid any writer made.
        const int64_t ab = a * b;
        // ab * c is evaluated only once ab fits in 32 bits, so it cannot overflow 64 bits; 70000 x
        // 70000 x 1 is refused on ab alone.
        const bool fits = ab >= INT32_MIN && ab <= INT32_MAX && ab * c >= INT32_MIN && ab * c <= INT32_MAX;
        if (!fits)
            in.fail("header grid " + std::to_string(a) + " x " + std::to_string(b) + " x " + std::to_string(c) +
                    " overflows");
        // The grid is read only to move past it and to check that it fits; a zero or negative
        // product reads nothing.
        if (ab * c > 0)
            in.floats(uint64_t(ab * c), "header grid");
    }
    in.check("header");

    // Name and description the module already has win over the entry's; a negative component value
    // leaves the module's as it was.
    if (module.getName().empty())
        module.setName(name);
    if (module.getDescription().empty())
        module.setDescription(description);
    if (value >= 0.0)
        module.setComponentValue(value);
}

std::shared_ptr<Transformer> readTransformer(CheckedReader& in)
{
    const int32_t version = in.i32();
    std::string name = in.text();
    const int32_t level = in.i32();
    const int32_t id = in.i32();
    // Strictly greater, unlike the atLeast gates; the level code is mapped by
    // Transformer::levelOfCode.
    if (uint32_t(version) > 0x10000000u)
        in.ignore(3 * 4);
    in.check("transformer");
    return std::make_shared<Transformer>(std::move(name), id, Transformer::levelOfCode(level));
}

std::shared_ptr<Polar> readPolar(CheckedReader& in)
{
    const int32_t version = in.i32();
    std::string name = in.text();
    in.text();
    if (atLeast(version, 0x10000004))
    {
        in.text();
        in.text();
    }
    in.text();
    const double resolutionDegrees = in.f32();
    in.ignore(6 * 4 + 4 + 4 + 3 * 4);
    const int32_t id = in.i32();
    in.ignore(3 * 4);
    std::string label = in.text();
    in.ignore(4);
    in.check("directivity record");

    // The resolution is converted from degrees to radians before the Polar is built, and the grid
    // sizes below come from the Polar's resolution.
    auto polar = std::make_shared<Polar>(resolutionDegrees * 0.017453292519943295, bands);
    polar->setId(id);
    polar->setName(name);
    polar->setLabel(label);
    for (int n = 1; n <= 7; ++n)
        polar->setBandArray(n, in.floats(bands, "directivity band arrays"));
    // The level and delay grids have as many values as this resolution gives, so their counts can
    // only be checked once the Polar exists.
    const uint32_t gridValues = polarGridValueCount(polar->getResolution(), bands);
    ValueArray levels = in.floats(gridValues, "directivity level grid");
    // Zero delays unless the entry is past the 0x10000005 gate and its delay flag is nonzero.
    ValueArray delays(gridValues);
    if (atLeast(version, 0x10000005))
    {
        in.ignore(16);
        if (in.i32() != 0)
            delays = in.floats(gridValues, "directivity delay grid");
    }
    ValueArray bandArray8(bands);
    math::Vec3 vector{};
    if (atLeast(version, 0x10000006))
    {
        vector.x = in.f32();
        vector.y = in.f32();
        vector.z = in.f32();
        bandArray8 = in.floats(bands, "directivity band array 8");
    }
    // Without a stored mask, bit k is added for each band whose band array 4 value is positive;
    // positive values at bands 0 and 2 give 0xf0000005.
    uint32_t mask = 0xf0000000u;
    if (atLeast(version, 0x10000007))
        mask = uint32_t(in.i32());
    else
        for (unsigned k = 0; k < bands; ++k)
            if (polar->getBandArray(4)[k] > 0.0)
                mask |= 1u << k;
    in.check("directivity record");

    // Levels, delays and band array 2 must be finite before the Polar takes them.
    if (!allFinite(levels) || !allFinite(delays) || !allFinite(polar->getBandArray(2)))
        in.fail("directivity \"" + name + "\": levels or delays are not finite numbers");
    polar->setBandArray(8, std::move(bandArray8));
    polar->setVector(vector);
    polar->setBandMask(FrequencyMask(mask));
    polar->setGrids(std::move(levels), std::move(delays));
    // A table that failed to build must never reach a lookup on a worker thread.
    if (!polar->hasTable())
        in.fail("directivity \"" + name + "\": the table could not be built");
    return polar;
}

std::shared_ptr<Transducer> readDriver(CheckedReader& in, int index)
{
    in.ignore(4);
    std::string name = in.text();
    const double roll = in.f32(), pitch = in.f32(), yaw = in.f32();
    const double x = in.f32(), y = in.f32(), z = in.f32();
    const double gain = in.f32();
    const int32_t transformerId = in.i32();
    const int32_t polarId = in.i32();
    in.check("driver");
    // Checked before the Transducer is built, so no non-finite position, angle or gain reaches it.
    for (double v : {roll, pitch, yaw, x, y, z, gain})
        if (!std::isfinite(v))
            in.fail("driver \"" + name + "\": position, angles or gain are not finite numbers");

    // index is the driver's place in the list, not a value from the entry.
    auto driver = std::make_shared<Transducer>(std::move(name), index, transformerId, polarId);
    driver->setGainFactor(gain);
    // Finite angles out of range are clamped, not refused: a roll of 4.0 becomes pi, a pitch of
    // -2.0 becomes -pi/2.
    driver->setOrientation(Orientation(std::clamp(roll, -pi, pi), std::clamp(pitch, -halfPi, halfPi),
                                       std::clamp(yaw, -pi, pi)));
    driver->setPosition({x, y, z});
    return driver;
}

std::vector<DXFFace> readFaces(CheckedReader& in)
{
    std::vector<DXFFace> faces;
    // minFaceBytes is the four-byte type alone, all that a type 0 record takes.
    const int32_t count = in.count("face count", minFaceBytes);
    for (int32_t f = 0; f < count; ++f)
    {
        const int32_t type = in.i32();
        switch (type)
        {
        case 0: break;
        // The only kept face: 4 skipped bytes, a face type, four corners of three floats and 8
        // trailing bytes.
        case 2:
        {
            in.ignore(4);
            const int32_t faceType = in.i32();
            std::vector<math::Vec3> corners;
            for (int c = 0; c < 4; ++c)
            {
                const double x = in.f32(), y = in.f32(), z = in.f32();
                corners.push_back({x, y, z});
            }
            in.ignore(8);
            for (const auto& p : corners)
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                    in.fail("face corners are not finite numbers");
            faces.emplace_back(faceType, std::move(corners));
            break;
        }
        // Types 3 to 5 are passed over by their fixed sizes.
        case 3: in.ignore(11); break;
        case 4: in.ignore(27); break;
        case 5: in.ignore(12); break;
        default: throw std::invalid_argument("Invalid dxf type");
        }
        // Damage is checked after every record, so a short entry stops at the face in which it ran
        // out.
        in.check("face");
    }
    return faces;
}
} // namespace

// False only for a missing stream or module; every other failure throws.
bool readAcousticModel(std::unique_ptr<ZipFile::ZipStream> stream, LoudspeakerImpl* module)
{
    if (!stream || module == nullptr)
        return false;
    CheckedReader in(*stream);

    // The sections are read one after another with no offsets, so this order must match the
    // entry's layout.
    readHeader(in, *module);

    LoudspeakerImpl::Transformers transformers;
    const int32_t transformerCount = in.count("transformer count", minTransformerBytes);
    for (int32_t i = 0; i < transformerCount; ++i)
        transformers.push_back(readTransformer(in));

    LoudspeakerImpl::Polars polars;
    const int32_t polarCount = in.count("directivity count", minPolarBytes);
    for (int32_t i = 0; i < polarCount; ++i)
        polars.push_back(readPolar(in));

    LoudspeakerImpl::Transducers drivers;
    const int32_t driverCount = in.count("driver count", minDriverBytes);
    for (int32_t i = 0; i < driverCount; ++i)
        drivers.push_back(readDriver(in, int(i)));

    // The three lists reach the module in one call after every record is read, so a refusal midway
    // never calls setModel.
    module->setModel(std::move(polars), std::move(drivers), std::move(transformers));
    module->setFaces(readFaces(in));
    return true;
}

} // namespace quanvel::acoustics
