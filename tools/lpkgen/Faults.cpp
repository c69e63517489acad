/*
 * Names the damaged package variants and builds each one from the standard package. brokenPackage
 * starts from pyxo10::package and a fresh pyxo10::model at the same resolution, then changes one
 * thing. That is the description entry, the spread table, an entry's name, or the model bytes,
 * either rewritten from an edited spec or patched in place. Unknown names throw
 * std::invalid_argument. replaceFirst throws std::logic_error when the text an edit relies on is
 * missing, so a change in the writers shows up as an exception and not as a package that is
 * quietly undamaged.
 */
#include "tools/lpkgen/Faults.h"

#include "tools/lpkgen/Pyxo10.h"
#include "tools/lpkgen/RecordWriter.h"

#include <stdexcept>

namespace quanvel::lpkgen {

const std::vector<Fault>& faults()
{
    // Built once on first use. Each of the 17 names here has a branch in brokenPackage.
    static const std::vector<Fault> all = {
        {"yaw", "mounting point Yaw 3.15, beyond pi"},
        {"face-type", "an outline face of record type 1"},
        {"resolution", "directivity resolution 0.05 degrees"},
        {"main-case", "description entry named \"main.xml\""},
        {"zero-length", "acoustic model entry of zero length"},
        {"truncated", "acoustic model entry cut off inside the directivity grid"},
        {"negative-text", "a text length of -5 in the acoustic model"},
        {"huge-count", "a face record count far beyond the entry size"},
        {"grid-overflow", "a header grid whose size product overflows 32 bits"},
        {"eq-tilt", "a spread EQ Tilt of 12, outside 0 to 10"},
        {"driver-polar", "driver 6 names directivity table 7, which the model does not have"},
        {"driver-transformer", "driver 1 names transformer 99, which the model does not have"},
        {"zero-model", "an acoustic model entry of 4096 zero bytes: no transformers, tables or drivers"},
        {"oversize", "an acoustic model entry padded with zeros to one byte over 64 MiB"},
        {"desc-utf8", "a description whose Desc is not valid UTF-8"},
        {"duplicate", "a second package of the standard model, with its own description"},
        {"three-beams", "MaxBeams 3: arrays may steer more beams than the views draw"},
    };
    return all;
}

namespace {
std::vector<char> bytesOf(const std::string& text)
{
    return std::vector<char>(text.begin(), text.end());
}

void replaceFirst(std::string& text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    if (at == std::string::npos)
        throw std::logic_error("lpkgen: '" + from + "' not found");
    text.replace(at, from.size(), to);
}
} // namespace

PackageSpec brokenPackage(const std::string& fault, float resolutionDegrees)
{
    PackageSpec p = pyxo10::package(resolutionDegrees);
    // This aliases the entry's bytes, so assigning to model rewrites the package. The reference
    // stays valid because no branch adds or removes entries.
    auto& model = p.find(pyxo10::modelEntry)->bytes;
    // Rebuilt at the same resolution, so a rewritten model differs from the stock entry only by
    // the edit made below.
    ModelSpec spec = pyxo10::model(resolutionDegrees);

    if (fault == "yaw")
    {
        DescriptionSpec d = pyxo10::description();
        d.connections.front().yaw = "3.15";
        p.find(pyxo10::mainEntry)->bytes = bytesOf(writeDescription(d));
    }
    else if (fault == "face-type")
    {
        FaceSpec bad;
        bad.recordType = 1;
        // Becomes the third of the faces. writeFace gives type 1 no body, so only its type word
        // stands there before the remaining faces.
        spec.faces.insert(spec.faces.begin() + 2, bad);
        model = writeModel(spec);
    }
    else if (fault == "resolution")
    {
        // Only the declared resolution changes. The level grid keeps the length computed for
        // resolutionDegrees, so it no longer matches what 0.05 degrees implies.
        spec.polars.front().resolutionDegrees = 0.05f;
        model = writeModel(spec);
    }
    else if (fault == "main-case")
        p.find(pyxo10::mainEntry)->name = "main.xml";
    else if (fault == "zero-length")
        model.clear();
    else if (fault == "truncated")
        model.resize(model.size() / 2);
    else if (fault == "negative-text")
    {
        // The first transformer's name: version word, then its length field.
        spec.transformers.front().name = "xxxxx";
        model = writeModel(spec);
        RecordWriter minus;
        minus.i32(-5);
        RecordWriter pattern;
        pattern.text("xxxxx");
        std::string bytes(model.begin(), model.end());
        const std::string from(pattern.data().begin(), pattern.data().end());
        // The first transformer's text keeps its five bytes, but its length field now reads -5.
        replaceFirst(bytes, from, std::string(minus.data().begin(), minus.data().end()) + "xxxxx");
        model.assign(bytes.begin(), bytes.end());
    }
    else if (fault == "huge-count")
    {
        // The face count is the last count before the six face records of 68 bytes.
        const size_t faceCountAt = model.size() - spec.faces.size() * 68 - 4;
        RecordWriter count;
        count.i32(0x7fffff00);
        // The offset holds because every face is a type 2 record of 4+4+4+48+4+4 = 68 bytes. With
        // six faces the count word starts 6·68+4 = 412 bytes before the end.
        std::copy(count.data().begin(), count.data().end(), model.begin() + std::ptrdiff_t(faceCountAt));
    }
    else if (fault == "grid-overflow")
    {
        // 65536·65536·2 = 2^33 values. writeHeader writes no grid for a count of 2^24 or more, so
        // only the dimensions appear.
        spec.blockB = {true, 65536, 65536, 2};
        model = writeModel(spec);
    }
    else if (fault == "eq-tilt")
    {
        std::string table = pyxo10::spreadTable();
        // The first 1.5 tilt is the ShadingOn, one-module row at 20 degrees, where 1 + 20/40 =
        // 1.5.
        replaceFirst(table, "<Tilt>1.5</Tilt>", "<Tilt>12</Tilt>");
        p.find(pyxo10::spreadEntry)->bytes = bytesOf(table);
    }
    else if (fault == "driver-polar")
    {
        // Driver 6, by index. The model has only polar id 1.
        spec.drivers.at(5).polarId = 7;
        model = writeModel(spec);
    }
    else if (fault == "driver-transformer")
    {
        spec.drivers.front().transformerId = 99;
        model = writeModel(spec);
    }
    else if (fault == "zero-model")
        model.assign(4096, 0);
    else if (fault == "oversize")
        model.resize(64u * 1024u * 1024u + 1u, 0); // deflates to a small archive all the same
    else if (fault == "desc-utf8")
    {
        // The writer keeps its text valid, so the bad bytes go into the finished XML:
        // a lead byte without its continuation.
        DescriptionSpec d = pyxo10::description();
        d.description = "Pyxo10 NOT-UTF-8";
        std::string xml = writeDescription(d);
        // 0xC3 opens a two-byte sequence, but 0x28 is not a continuation byte.
        replaceFirst(xml, "NOT-UTF-8", "\xC3\x28");
        p.find(pyxo10::mainEntry)->bytes = bytesOf(xml);
    }
    else if (fault == "duplicate")
    {
        DescriptionSpec d = pyxo10::description();
        d.description = "Pyxo10, a stray copy";
        // Only the Desc text differs. The model and EQ entries stay the standard ones.
        p.find(pyxo10::mainEntry)->bytes = bytesOf(writeDescription(d));
    }
    else if (fault == "three-beams")
    {
        DescriptionSpec d = pyxo10::description();
        d.maxBeams = "3";
        p.find(pyxo10::mainEntry)->bytes = bytesOf(writeDescription(d));
    }
    else
        throw std::invalid_argument("lpkgen: unknown fault '" + fault + "'");
    return p;
}

} // namespace quanvel::lpkgen
