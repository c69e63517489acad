/*
 * Turns a zipped loudspeaker package into a LoudspeakerImpl. loadLoudspeakerArchive reads Main.xml
 * into an XML tree, then fills the module from its Info, BOM, Acoustical and Mechanical sections
 * in that order. Entry names inside the XML are resolved against the archive through
 * entryPathPrefix, which joins the path attributes of the enclosing elements. Separate readers
 * load the acoustic model and EQ tables; the code here then checks that each driver can be linked
 * and drops, with a log line, EQ tables holding unusable values. Failures give an empty pointer
 * and a reason text, but angle and position errors are thrown, and errors thrown by the readers
 * pass through.
 */
#include "acoustics/packages/PackageDescription.h"

#include "acoustics/packages/AcousticModelReader.h"
#include "acoustics/packages/EQDataLoader.h"
#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/packages/PackageError.h"
#include "acoustics/packages/TextNumbers.h"
#include "acoustics/packages/XmlQueries.h"
#include "src/math/RotationDelta.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <stdexcept>

namespace quanvel::acoustics {

namespace {
constexpr double pi = 3.141592653589793;
constexpr double halfPi = 1.5707963267948966;

// Lower-cases byte by byte; passing each char through unsigned char keeps std::tolower defined for
// bytes above 127, so "Above" and "ABOVE" both match the maps below.
std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Lower-case algorithm names mapped to the kind codes that readBeams stores; a name not listed
// here counts as kind 0 and is left out of the supported list.
const std::map<std::string, int>& algorithmKinds()
{
    static const std::map<std::string, int> kinds = {
        {"symmetricalspreadsteer", 1}, {"asymmetricalsteer", 2}, {"asymmetricalspiral", 3}};
    return kinds;
}

// Lower-case mounting side names mapped to the codes stored in Connection::side; readConnections
// skips a connection whose position is not listed.
const std::map<std::string, int>& sideCodes()
{
    static const std::map<std::string, int> sides = {{"above", 1},  {"below", 2},  {"left", 16},
                                                     {"right", 32}, {"front", 256}, {"back", 512}};
    return sides;
}

// The reason pointer is optional: a null pointer means the caller wants no text, and the message
// is dropped.
void setReason(std::string* reason, const std::string& text)
{
    if (reason != nullptr)
        *reason = text;
}

/// Something the loader mended or left out, for whoever wonders why a model
/// behaves differently: the log line names the package file.
void logPackageNote(const ZipFile& archive, const std::string& note)
{
    // The path is resolved against the working directory only to take its file name, so the log
    // shows "Box.zip" rather than the full path.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(
        juce::String::fromUTF8(archive.getPath().c_str()));
    juce::Logger::writeToLog("Loudspeaker package " + file.getFileName() + ": " + juce::String::fromUTF8(note.c_str()));
}

/// A driver that names a directivity table or a transformer the model does not
/// have would leave every copy of the module partly linked: the first such driver.
std::string findUnlinkableDriver(const LoudspeakerImpl& module)
{
    // Returns at the first bad driver. For a driver lacking both links, the directivity table is
    // reported because it is checked first. A module with no drivers, or with all of them linked,
    // gives an empty text.
    for (const auto& driver : module.getTransducers())
    {
        const auto& polars = module.getPolars();
        const auto& transformers = module.getTransformers();
        const bool hasPolar = std::any_of(polars.begin(), polars.end(),
                                          [&](const auto& p) { return p->getId() == driver->getPolarId(); });
        const bool hasTransformer = std::any_of(transformers.begin(), transformers.end(), [&](const auto& t) {
            return t->getTransformerId() == driver->getTransformerId();
        });
        if (!hasPolar)
            return "driver \"" + driver->getName() + "\" names directivity table " +
                   std::to_string(driver->getPolarId()) + ", which the model does not have";
        if (!hasTransformer)
            return "driver \"" + driver->getName() + "\" names transformer " +
                   std::to_string(driver->getTransformerId()) + ", which the model does not have";
    }
    return {};
}

double decimal(const juce::XmlElement& parent, const char* name)
{
    // Text that does not start with a number reads as 0. from_chars also accepts "nan" and "inf",
    // so non-finite values can come through.
    return parseLeadingDouble(childText(&parent, name));
}

/// An angle outside its range, or one that is no number at all, is refused.
double checkedAngle(const juce::XmlElement& connection, const char* name, double limit, const char* message)
{
    const double value = decimal(connection, name);
    // The range test is negated so that NaN, for which both comparisons are false, is refused too.
    // A yaw of 3.2 exceeds pi and throws, while a missing angle reads as 0 and passes.
    if (!(value >= -limit && value <= limit))
        throw std::invalid_argument(message);
    return value;
}

math::Matrix4T connectionTransform(double yaw, double roll, double pitch, double x, double y, double z)
{
    // Rotation from the three Euler angles, passed as roll, pitch, yaw; the position goes into the
    // last column as the translation of the 4x4 transform.
    math::Matrix4T m = math::RotationOf(math::EulerToQuaternion(roll, pitch, yaw));
    m(0, 3) = x;
    m(1, 3) = y;
    m(2, 3) = z;
    return m;
}
} // namespace

std::string entryPathPrefix(const juce::XmlElement& root, const juce::XmlElement& element)
{
    // Built recursively, with each ancestor's prefix coming first. A parent with path="Data\" and
    // an element with path="eq" give "Data/eq/"; elements without the attribute add nothing.
    std::string prefix;
    // JUCE's parent search is not const, though it changes nothing.
    if (&element != &root)
        if (const auto* parent = const_cast<juce::XmlElement&>(root).findParentElementOf(&element))
            prefix = entryPathPrefix(root, *parent);
    prefix += element.getStringAttribute("path").replaceCharacter('\\', '/').toStdString();
    // The slash is added only to a non-empty prefix, so an entry with no path attributes anywhere
    // keeps its bare name.
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    return prefix;
}

bool readBOM(const juce::XmlElement* bomElement, LoudspeakerImpl* module)
{
    // False only for null arguments; an empty BOM element still replaces the module's BOM with an
    // empty one.
    if (bomElement == nullptr || module == nullptr)
        return false;
    BOM bom;
    // One row is reused for every item; all three fields are reassigned before each add, so
    // nothing carries over between items.
    BOMInfo row;
    for (const auto* item : childrenNamed(bomElement, "Item"))
    {
        row.name = childText(item, "Name");
        row.sku = childText(item, "SKU");
        row.description = childText(item, "Desc");
        bom.add(row);
    }
    module->setBOM(bom);
    return true;
}

bool readBeams(ZipFile& archive, const juce::XmlElement& root, const juce::XmlElement* beams, LoudspeakerImpl* module)
{
    if (beams == nullptr || module == nullptr)
        return false;
    // A missing MaxBeams reads as "0"; parseLeadingInt saturates oversized counts at the 32-bit
    // limits.
    module->setMaxBeamSteers(parseLeadingInt(trimmed(childText(beams, "MaxBeams", "0"))));
    const auto* algorithms = firstChild(beams, "Algorithms");
    // Without an Algorithms element, the module's EQ tables and supported algorithms are left as
    // they were.
    if (algorithms == nullptr)
        return true;

    std::vector<int> kinds;
    LoudspeakerImpl::EQDataMap eqData;
    for (const auto* algorithm : childrenNamed(algorithms, "Algorithm"))
    {
        const auto found = algorithmKinds().find(lowered(trimmed(childText(algorithm, "Name"))));
        const int kind = found == algorithmKinds().end() ? 0 : found->second;
        // A name repeated in the package is pushed each time, so the sorted list can hold the same
        // kind twice.
        if (kind != 0)
            kinds.push_back(kind);

        const auto* eq = firstChild(algorithm, "EQData");
        const auto* dataFile = firstChild(eq, "DataFile");
        // Only kinds 1 and 3 take an EQ table; other kinds, and algorithms without a DataFile, get
        // no entry in eqData.
        if (dataFile == nullptr || (kind != 1 && kind != 3))
            continue;
        if (eqData.count(kind) != 0)
            continue; // the first table of a kind wins; later ones are not read
        // The prefix comes from the EQData element, so its path attribute and those of its
        // ancestors apply, not one on DataFile.
        const std::string entry = entryPathPrefix(root, *eq) + allText(dataFile);
        auto table = loadEQData(kind, archive.getStream(entry));
        if (table)
            if (const auto why = findUnusableEQValue(*table); !why.empty())
            {
                // The beams work without EQ, so one bad table costs only itself.
                logPackageNote(archive, "EQ table \"" + entry + "\" dropped: " + why);
                table.reset();
            }
        // Emplaced even when loading failed or the table was dropped, so the kind keeps a null
        // table and the duplicate check above also skips any later table of that kind.
        eqData.emplace(kind, table);
    }
    // Ascending order: names read as spiral then spread give {1, 3}.
    std::sort(kinds.begin(), kinds.end());
    module->setEQData(eqData);
    module->setSupportedAlgorithms(kinds);
    return true;
}

bool readConnections(const juce::XmlElement* connectionsElement, LoudspeakerImpl* module)
{
    if (connectionsElement == nullptr || module == nullptr)
        return false;
    ConnectionSet set;
    // Named after the module, so Info must be read first, as loadLoudspeakerArchive does.
    set.name = module->getName();
    for (const auto* element : childrenNamed(connectionsElement, "Connection"))
    {
        const std::string name = trimmed(childText(element, "Name"));
        const auto side = sideCodes().find(lowered(trimmed(childText(element, "Position"))));
        // Unnamed connections and unknown positions are skipped silently rather than refusing the
        // package.
        if (side == sideCodes().end() || name.empty())
            continue;
        // Yaw and roll are limited to ±pi and pitch to ±pi/2; any violation throws and aborts the
        // whole package load.
        const double yaw = checkedAngle(*element, "Yaw", pi, "Invalid connection yaw");
        const double roll = checkedAngle(*element, "Roll", pi, "Invalid connection roll");
        const double pitch = checkedAngle(*element, "Pitch", halfPi, "Invalid connection pitch");
        const double x = decimal(*element, "X"), y = decimal(*element, "Y"), z = decimal(*element, "Z");
        // Positions have no range limit, only a finiteness check; a missing coordinate reads as 0.
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
            throw PackageError("mounting point \"" + name + "\": position is not a finite number");
        Connection connection;
        connection.name = name;
        connection.side = side->second;
        connection.flags = 1;
        connection.transform = connectionTransform(yaw, roll, pitch, x, y, z);
        set.connections.push_back(connection);
    }
    // Replaces the module's connection set even when no connection passed the filters.
    module->setConnections(set);
    return true;
}

std::shared_ptr<LoudspeakerImpl> loadLoudspeakerArchive(ZipFile& archive, std::string* reason)
{
    auto mainEntry = archive.getStream("Main.xml");
    if (!mainEntry)
    {
        // Picks the most telling reason: an archive with no entries is reported as unreadable, a
        // missing entry by name, and anything else with the archive's own explanation appended.
        const std::string why = archive.whyNoStream("Main.xml");
        setReason(reason, archive.getNumEntries() == 0 ? "not a readable zip archive"
                          : why == "is missing"        ? "no entry \"Main.xml\""
                                                       : "entry \"Main.xml\" " + why);
        return nullptr;
    }
    std::string whyNotXml;
    const auto root = parseRootDocument(mainEntry->readString(), &whyNotXml);
    // The stream is released as soon as its text is read, before the tree is processed.
    mainEntry.reset();
    if (!root)
    {
        setReason(reason, "\"Main.xml\" cannot be used: " + whyNotXml);
        return nullptr;
    }

    // Sections are read in a fixed order: Info, BOM, Acoustical (model, then beams), Mechanical.
    // Absent sections are skipped, and the module is still returned.
    auto module = std::make_shared<LoudspeakerImpl>();
    if (const auto* info = firstChild(root.get(), "Info"))
    {
        module->setName(childText(info, "Name"));
        module->setFamily(childText(info, "Family"));
        module->setDescription(childText(info, "Desc"));
    }
    if (const auto* bom = firstChild(root.get(), "BOM"))
        readBOM(bom, module.get());
    if (const auto* acoustical = firstChild(root.get(), "Acoustical"))
    {
        if (const auto* spm = firstChild(acoustical, "SPM"))
        {
            const std::string entry = entryPathPrefix(*root, *spm) + allText(spm);
            auto model = archive.getStream(entry);
            if (!model)
            {
                // A missing model entry refuses the package even though Info and BOM were already
                // read.
                setReason(reason, "acoustic model entry \"" + entry + "\" " + archive.whyNoStream(entry));
                return nullptr;
            }
            // Exceptions from the model reader are not caught here and reach the caller.
            readAcousticModel(std::move(model), module.get());
            // A module without drivers, or with one its copies cannot reach, would
            // load and sound wrong in every design: refuse it instead.
            if (module->getTransducers().empty())
            {
                setReason(reason, "acoustic model entry \"" + entry + "\" holds no usable driver");
                return nullptr;
            }
            if (const auto why = findUnlinkableDriver(*module); !why.empty())
            {
                setReason(reason, "acoustic model entry \"" + entry + "\": " + why);
                return nullptr;
            }
        }
        // Beams are read whether or not an SPM element exists.
        if (const auto* beams = firstChild(acoustical, "Beams"))
            readBeams(archive, *root, beams, module.get());
    }
    if (const auto* mechanical = firstChild(root.get(), "Mechanical"))
        if (const auto* connections = firstChild(mechanical, "Connections"))
            readConnections(connections, module.get());
    return module;
}

std::shared_ptr<LoudspeakerImpl> loadLoudspeakerPackage(const std::string& path, std::string* reason)
{
    // The archive is a local, so it lives only for the duration of this call.
    ZipFile archive(path);
    return loadLoudspeakerArchive(archive, reason);
}

} // namespace quanvel::acoustics
