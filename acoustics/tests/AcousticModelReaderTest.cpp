/*
 * Tests readAcousticModel on model entries built by the lpkgen ModelSpec writer and fed in through
 * ZipStream::fromBytes. Each test checks either the LoudspeakerImpl the reader fills or the
 * exception message it throws. tinyModel gives one record of each section, and tests change its
 * version, counts and values or cut its bytes short. read expects success, while refusal returns
 * the text of the exception, or an empty string when there is none.
 */
#include "acoustics/packages/AcousticModelReader.h"
#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/packages/PackageError.h"

#include "tools/lpkgen/ModelSpec.h"
#include "tools/lpkgen/RecordWriter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quanvel::acoustics;
using namespace quanvel::lpkgen;

namespace {
/// A small model: one transformer, one 90-degree directivity table, one driver and
/// one face, at the given file and record version.
ModelSpec tinyModel(int32_t version = modelVersion)
{
    ModelSpec m;
    m.version = version;
    m.name = "Tiny";
    m.description = "Tiny model";
    m.componentValue = 3.0f;

    TransformerSpec t;
    t.version = version;
    t.name = "Ch";
    t.id = 4;
    m.transformers.push_back(t);

    PolarSpec p;
    p.version = version;
    p.name = "P";
    p.label = "L";
    p.id = 9;
    p.resolutionDegrees = 90.0f;
    // Every band array starts as zeros; array 1 is then set to 94 throughout.
    for (auto& a : p.bandArrays)
        a.assign(bandCount, 0.0f);
    p.bandArrays[1].assign(bandCount, 94.0f);
    p.bandArrays[3][0] = 5.0f; // band mask bit 0 when the file has no mask
    // Together with index 0, this gives band array 3 nonzero values at bands 0 and 3. An old
    // version derives its mask bits 0 and 3 from these values (0xf0000009).
    p.bandArrays[3][3] = 1.0f;
    // The grid has as many values as gridValueCount gives for a 90-degree resolution.
    p.levelGrid.assign(gridValueCount(90.0f), 0.0f);
    p.bandMask = 0x0000000fu;
    m.polars.push_back(p);

    DriverSpec d;
    d.name = "D";
    d.position = {0.1f, 0.0f, 0.3f};
    // A roll of 4 rad lies beyond π; the reader clamps it to π.
    d.angles = {4.0f, 0.0f, -0.5f};
    d.gainFactor = 0.5f;
    d.transformerId = 4;
    // These ids point at the transformer with id 4 and the polar with id 9, so the driver links to
    // both.
    d.polarId = 9;
    m.drivers.push_back(d);

    FaceSpec f;
    // The corners reach z = 1.2, which the reader reports as the module height.
    f.corners = {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1.2f}, {0, 0, 1.2f}}};
    m.faces.push_back(f);
    return m;
}

std::shared_ptr<LoudspeakerImpl> read(const std::vector<char>& bytes, LoudspeakerImpl* into = nullptr)
{
    auto module = std::make_shared<LoudspeakerImpl>();
    // When into is given, the module is filled there and the returned module stays empty.
    LoudspeakerImpl* target = into != nullptr ? into : module.get();
    EXPECT_TRUE(readAcousticModel(ZipFile::ZipStream::fromBytes(bytes.data(), bytes.size()), target));
    return module;
}

std::string refusal(const std::vector<char>& bytes)
{
    LoudspeakerImpl module;
    try
    {
        // The return value is ignored; only an exception counts as a refusal.
        readAcousticModel(ZipFile::ZipStream::fromBytes(bytes.data(), bytes.size()), &module);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return {};
}
} // namespace

TEST(AcousticModelReader, ReadsEverySection)
{
    const auto m = read(writeModel(tinyModel()));
    EXPECT_EQ(m->getName(), "Tiny");
    EXPECT_EQ(m->getDescription(), "Tiny model");
    EXPECT_DOUBLE_EQ(m->getComponentValue(), 3.0);
    ASSERT_EQ(m->getTransformers().size(), 1u);
    EXPECT_EQ(m->getTransformers()[0]->getName(), "Ch");
    EXPECT_EQ(m->getTransformers()[0]->getLevel(), 100);
    ASSERT_EQ(m->getPolars().size(), 1u);
    const auto& polar = *m->getPolars()[0];
    EXPECT_EQ(polar.getId(), 9);
    EXPECT_EQ(polar.getName(), "P");
    EXPECT_EQ(polar.getLabel(), "L");
    EXPECT_EQ(polar.getBandMask().getBits(), 0x0000000fu);
    EXPECT_TRUE(polar.hasTable());
    ASSERT_EQ(m->getTransducers().size(), 1u);
    const auto& driver = *m->getTransducers()[0];
    EXPECT_EQ(driver.getName(), "D");
    EXPECT_DOUBLE_EQ(driver.getGainFactor(), 0.5);
    EXPECT_EQ(driver.getPolarId(), 9);
    EXPECT_EQ(driver.getTransformerId(), 4);
    // 4 rad is clamped to π.
    EXPECT_DOUBLE_EQ(driver.getOrientation().roll, 3.141592653589793); // 4 rad clamped
    EXPECT_DOUBLE_EQ(driver.getOrientation().yaw, double(-0.5f));
    EXPECT_NEAR(driver.getPosition().z, 0.3, 1e-7);
    ASSERT_EQ(m->getFaces().size(), 1u);
    EXPECT_NEAR(m->getHeight(), 1.2, 1e-6);
}

TEST(AcousticModelReader, OldVersionsCarryNoOptionalFields)
{
    const auto m = read(writeModel(tinyModel(0x10000003)));
    EXPECT_EQ(m->getName(), "Tiny");
    EXPECT_EQ(m->getDescription(), ""); // no description before 0x10000004
    ASSERT_EQ(m->getPolars().size(), 1u);
    // Band mask from band array 4: bits 0 and 3, plus bits 28 to 31.
    EXPECT_EQ(m->getPolars()[0]->getBandMask().getBits(), 0xf0000009u);
    // An old version has no value in band array 8, so it reads as 0.
    EXPECT_EQ(m->getPolars()[0]->getBandArray(8)[0], 0.0);
    EXPECT_EQ(m->getFaces().size(), 1u); // the sections after the polar are in step
}

TEST(AcousticModelReader, TheDescriptionFillsOnlyWhatIsEmpty)
{
    LoudspeakerImpl named;
    named.setName("From Main.xml");
    named.setDescription("Kept");
    ModelSpec spec = tinyModel();
    // A negative component value is read as 0.
    spec.componentValue = -1.0f;
    read(writeModel(spec), &named);
    EXPECT_EQ(named.getName(), "From Main.xml");
    EXPECT_EQ(named.getDescription(), "Kept");
    EXPECT_EQ(named.getComponentValue(), 0.0);
}

TEST(AcousticModelReader, TransformerLevelCodes)
{
    ModelSpec spec = tinyModel();
    spec.transformers.clear();
    for (int code = 0; code <= 4; ++code)
    {
        TransformerSpec t;
        t.name = "T";
        // Only the first transformer keeps id 4, so the driver still links; the others get ids 11
        // to 14.
        t.id = code == 0 ? 4 : 10 + code;
        t.levelCode = code;
        spec.transformers.push_back(t);
    }
    const auto m = read(writeModel(spec));
    std::vector<int> levels;
    for (const auto& t : m->getTransformers())
        levels.push_back(t->getLevel());
    // Level codes 0 to 4 map to levels 0, 25, 70, 100 and -1.
    EXPECT_EQ(levels, (std::vector<int>{0, 25, 70, 100, -1}));
}

TEST(AcousticModelReader, HeaderGridIsSkippedByItsProduct)
{
    struct Case { int32_t a, b, c; };
    // The cases are a product of 0, a product of 24, and a negative factor. In each, the reader
    // must skip exactly what the writer wrote, or the drivers and faces after the grid would be
    // misread.
    for (const auto& c : {Case{2, 3, 0}, Case{2, 3, 4}, Case{-2, 3, 4}})
    {
        ModelSpec spec = tinyModel();
        spec.blockB = {true, c.a, c.b, c.c};
        const auto m = read(writeModel(spec)); // the writer writes a*b*c floats when positive
        EXPECT_EQ(m->getTransducers().size(), 1u) << c.a << " " << c.b << " " << c.c;
        EXPECT_EQ(m->getFaces().size(), 1u);
    }
}

TEST(AcousticModelReader, DelayGridIsReadWhenFlagged)
{
    ModelSpec spec = tinyModel();
    spec.polars[0].delayGrid.assign(gridValueCount(90.0f), 0.25f);
    const auto m = read(writeModel(spec));
    ASSERT_EQ(m->getPolars().size(), 1u);
    // In the direction (1, 0, 0), the phase of band 3 is the delay grid's value, 0.25.
    EXPECT_DOUBLE_EQ(m->getPolars()[0]->lookup({1, 0, 0}).getPhase()[3], 0.25);
}

TEST(AcousticModelReader, WithoutTransformersTheModuleHasNoDrivers)
{
    ModelSpec spec = tinyModel();
    spec.transformers.clear();
    const auto m = read(writeModel(spec));
    // Without transformers, drivers and polars are dropped but faces are still read.
    EXPECT_TRUE(m->getTransducers().empty());
    EXPECT_TRUE(m->getPolars().empty());
    EXPECT_EQ(m->getFaces().size(), 1u);
}

TEST(AcousticModelReader, FaceRecordsOfTypesZeroThreeFourFiveAreSkipped)
{
    ModelSpec spec = tinyModel();
    for (int type : {0, 3, 4, 5})
    {
        FaceSpec f;
        f.recordType = type;
        // Skipped types are inserted before the real face, so the reader must pass over each of
        // them and still find the real one.
        spec.faces.insert(spec.faces.begin(), f);
    }
    const auto m = read(writeModel(spec));
    EXPECT_EQ(m->getFaces().size(), 1u);

    spec.faces.clear();
    const auto none = read(writeModel(spec));
    EXPECT_TRUE(none->getFaces().empty());
    // With no faces the height is 0.
    EXPECT_EQ(none->getHeight(), 0.0);
}

TEST(AcousticModelReader, MissingStreamOrModuleAnswersFalse)
{
    LoudspeakerImpl module;
    // A null stream or a null module gives false without throwing.
    EXPECT_FALSE(readAcousticModel(nullptr, &module));
    const auto bytes = writeModel(tinyModel());
    EXPECT_FALSE(readAcousticModel(ZipFile::ZipStream::fromBytes(bytes.data(), bytes.size()), nullptr));
}

TEST(AcousticModelReader, RefusesDamagedAndInvalidEntries)
{
    auto withFace = [](int recordType) {
        ModelSpec s = tinyModel();
        FaceSpec f;
        f.recordType = recordType;
        s.faces.push_back(f);
        return writeModel(s);
    };
    auto withResolution = [](float degrees) {
        ModelSpec s = tinyModel();
        s.polars[0].resolutionDegrees = degrees;
        return writeModel(s);
    };
    auto withDriverZ = [](float z) {
        ModelSpec s = tinyModel();
        s.drivers[0].position[2] = z;
        return writeModel(s);
    };
    auto withLevel = [](float value) {
        ModelSpec s = tinyModel();
        s.polars[0].levelGrid[7] = value;
        return writeModel(s);
    };
    auto truncated = [](size_t keep) {
        auto bytes = writeModel(tinyModel());
        bytes.resize(keep);
        return bytes;
    };
    auto counted = [](int32_t transformers) {
        RecordWriter w;
        // Builds an old-version header by hand, then a transformer count with no records after it.
        w.i32(0x10000003).text("N").text("").zeros(6).i32(0).f32(0).zeros(3).i32(0).zeros(3).i32(0);
        w.i32(transformers);
        return w.take();
    };
    const float nan = std::nanf("");
    struct Case
    {
        const char* what;
        std::vector<char> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"face type 1", withFace(1), "Invalid dxf type"},
        {"face type -1", withFace(-1), "Invalid dxf type"},
        {"face type 6", withFace(6), "Invalid dxf type"},
        {"resolution 0.05", withResolution(0.05f), "Invalid arguments Polar::ctor"},
        {"resolution 0", withResolution(0.0f), "Invalid arguments Polar::ctor"},
        {"resolution NaN", withResolution(nan), "Invalid arguments Polar::ctor"},
        {"driver position NaN", withDriverZ(nan), "not finite"},
        {"level grid infinite", withLevel(INFINITY), "not finite"},
        {"level overflowing as an amplitude", withLevel(-7000.0f), "the table could not be built"},
        {"cut inside the header", truncated(10), "header"},
        {"cut inside the faces", truncated(writeModel(tinyModel()).size() - 3), "face"},
        {"transformer count beyond the entry", counted(1000), "transformer count: count 1000 beyond the end"},
        {"empty entry", {}, "ends early"},
    };
    for (const auto& c : cases)
        EXPECT_NE(refusal(c.bytes).find(c.reason), std::string::npos) << c.what << ": " << refusal(c.bytes);
    // A negative count means no records, not damage.
    EXPECT_NE(refusal(counted(-3)).find("directivity count"), std::string::npos);
}
