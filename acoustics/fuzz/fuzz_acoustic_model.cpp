// Fuzzes the acoustic model reader with raw model entries: whatever the bytes, it
// must either refuse them (std::invalid_argument for the named format errors,
// PackageError for damage) or give a module whose every directivity table can be
// looked up, copied and linked, and answers finite levels and delays.

#include "acoustics/packages/AcousticModelReader.h"
#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/packages/PackageError.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

using namespace quanvel::acoustics;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto module = std::make_shared<LoudspeakerImpl>();
    try
    {
        if (!readAcousticModel(ZipFile::ZipStream::fromBytes(data, size), module.get()))
            std::abort();
    }
    catch (const std::invalid_argument&)
    {
        return 0;
    }
    catch (const PackageError&)
    {
        return 0;
    }

    // What a calculation does with an accepted module: copy, link, look up.
    LoudspeakerImpl copy(*module);
    for (const auto& polar : copy.getPolars())
    {
        if (!polar->hasTable())
            std::abort();
        for (const auto& direction : {quanvel::math::Vec3{1, 0, 0}, quanvel::math::Vec3{-1, 0, 0},
                                      quanvel::math::Vec3{0, 0, -1}, quanvel::math::Vec3{0.3, -0.2, 0.9},
                                      quanvel::math::Vec3{0, 0, 0}})
        {
            const auto spectrum = polar->lookup(direction);
            for (const auto* values : {&spectrum.getLevel(), &spectrum.getPhase()})
                for (double v : *values)
                    if (!std::isfinite(v))
                        std::abort();
        }
    }
    copy.getBoundingBox();
    return 0;
}
