/*
 * Builds the package description XML from a DescriptionSpec and returns it as text. The tree is
 * fixed: Root holds Info, BOM, Acoustical (SPM, then Beams with MaxBeams and Algorithms) and
 * Mechanical/Connections, in that order, whatever the spec holds. Each string is written as it
 * stands, so an empty one still gives its element with no content. The only optional parts are
 * Generator, EQData and the two path attributes, which are dropped when their string is empty.
 */
#include "tools/lpkgen/DescriptionSpec.h"

#include <juce_core/juce_core.h>

namespace quanvel::lpkgen {

namespace {
// The parent XmlElement owns the new child. Returning it lets callers nest further elements under
// it.
juce::XmlElement* addText(juce::XmlElement& parent, const char* tag, const std::string& text)
{
    auto* child = parent.createNewChildElement(tag);
    child->addTextElement(juce::String::fromUTF8(text.c_str()));
    return child;
}
} // namespace

std::string writeDescription(const DescriptionSpec& d)
{
    juce::XmlElement root("Root");

    auto* info = root.createNewChildElement("Info");
    addText(*info, "Name", d.name);
    addText(*info, "Family", d.family);
    addText(*info, "Desc", d.description);
    // Ignored by the reader: names what wrote the package.
    if (!d.generator.empty())
        addText(*info, "Generator", d.generator);

    auto* bom = root.createNewChildElement("BOM");
    for (const auto& item : d.bom)
    {
        auto* row = bom->createNewChildElement("Item");
        addText(*row, "Name", item.name);
        addText(*row, "SKU", item.sku);
        addText(*row, "Desc", item.description);
    }

    auto* acoustical = root.createNewChildElement("Acoustical");
    // Only the attribute is optional. The Acoustical element and its SPM and Beams children are
    // always written.
    if (!d.acousticalPath.empty())
        acoustical->setAttribute("path", juce::String::fromUTF8(d.acousticalPath.c_str()));
    addText(*acoustical, "SPM", d.spm);
    auto* beams = acoustical->createNewChildElement("Beams");
    addText(*beams, "MaxBeams", d.maxBeams);
    auto* algorithms = beams->createNewChildElement("Algorithms");
    for (const auto& a : d.algorithms)
    {
        auto* algorithm = algorithms->createNewChildElement("Algorithm");
        addText(*algorithm, "Name", a.name);
        // EQData hangs on the data file alone. An algorithm with a path but no data file gets only
        // its Name, and the path is lost.
        if (!a.eqDataFile.empty())
        {
            auto* eq = algorithm->createNewChildElement("EQData");
            if (!a.eqPath.empty())
                eq->setAttribute("path", juce::String::fromUTF8(a.eqPath.c_str()));
            addText(*eq, "DataFile", a.eqDataFile);
        }
    }

    // Mechanical gets no child but Connections. With no connections it is still written, as an
    // empty Connections.
    auto* connections = root.createNewChildElement("Mechanical")->createNewChildElement("Connections");
    for (const auto& c : d.connections)
    {
        auto* connection = connections->createNewChildElement("Connection");
        addText(*connection, "Name", c.name);
        addText(*connection, "Position", c.position);
        addText(*connection, "X", c.x);
        addText(*connection, "Y", c.y);
        addText(*connection, "Z", c.z);
        addText(*connection, "Yaw", c.yaw);
        addText(*connection, "Roll", c.roll);
        addText(*connection, "Pitch", c.pitch);
    }
    // The tree lives on this function's stack, so the text is taken out before it is destroyed.
    return root.toString().toStdString();
}

} // namespace quanvel::lpkgen
