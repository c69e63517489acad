#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quanvel::lpkgen {

// The content of an acoustic model entry, field by field, in the order the entry
// stores it. Version words select the optional fields exactly as the reader does.

constexpr int32_t modelVersion = 0x10000007; ///< carries every optional field
constexpr int bandCount = 28;

struct TransformerSpec
{
    int32_t version = modelVersion;
    std::string name;
    int32_t levelCode = 3;
    int32_t id = 0;
};

struct PolarSpec
{
    int32_t version = modelVersion;
    std::string name;
    float resolutionDegrees = 5.0f;
    std::array<float, 6> box{};
    int32_t id = 0;
    std::string label;
    std::array<std::vector<float>, 8> bandArrays; ///< arrays 1 to 8, 28 values each
    std::vector<float> levelGrid;                 ///< dB attenuation, azimuth slowest, band fastest
    std::vector<float> delayGrid;                 ///< written only when not empty
    std::array<float, 3> vector{};
    uint32_t bandMask = 0xffffffffu;
};

struct DriverSpec
{
    std::string name;
    std::array<float, 3> angles{}; ///< roll, pitch, yaw, radians
    std::array<float, 3> position{};
    float gainFactor = 1.0f;
    int32_t transformerId = 0;
    int32_t polarId = 0;
};

struct FaceSpec
{
    int32_t recordType = 2;
    int32_t faceType = 0;
    std::array<std::array<float, 3>, 4> corners{};
};

/// Block B of the header: a skipped grid of a·b·c floats.
struct HeaderBlockB
{
    bool present = false;
    int32_t a = 0, b = 0, c = 0;
};

struct ModelSpec
{
    int32_t version = modelVersion;
    std::string name;
    std::string maker;
    std::string description;
    std::string revision;
    std::array<float, 6> box{};
    float componentValue = 0.0f;
    HeaderBlockB blockB;
    std::vector<TransformerSpec> transformers;
    std::vector<PolarSpec> polars;
    std::vector<DriverSpec> drivers;
    std::vector<FaceSpec> faces;
};

/// The number of level-grid values the reader expects for a resolution: the
/// reader's own formula, including its round trip through radians.
uint32_t gridValueCount(float resolutionDegrees);

/// The entry's bytes.
std::vector<char> writeModel(const ModelSpec& model);

} // namespace quanvel::lpkgen
