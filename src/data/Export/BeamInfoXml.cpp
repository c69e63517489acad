/*
 * Builds the beam-information XML of one array, with QXmlStreamWriter writing into the caller's
 * string. writeBeamInfoXml opens the nested Pyxo10, Arrays and Array elements, then Physical and
 * Design. writeBeam adds one Beam element per beam index under Beams. Every value is a Property
 * element written through Writer::property, whose attributes always come in the order name, value,
 * driver, units; the last two appear only when given. Angles arrive in radians and are written as
 * degrees.
 */
#include "src/data/Export/BeamInfoXml.h"

#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/data/Scene/LoudspeakerNode.h"

#include <QXmlStreamWriter>

namespace quanvel {

namespace {

// Attribute names and unit texts the receiver matches literally.
const QString kName = QStringLiteral("name");
const QString kValue = QStringLiteral("value");
const QString kDriver = QStringLiteral("driver");
const QString kUnits = QStringLiteral("units");
const QString kDegrees = QStringLiteral("Degrees");
const QString kMetres = QStringLiteral("m");
const QString kDecibels = QStringLiteral("dB");
const QString kHertz = QStringLiteral("Hz");
const QString kMicroseconds = QStringLiteral("usec");
const QString kNoUnits;

// This is 180/pi. For example, 0.5 rad becomes 28.6479 and is written with one decimal as 28.6.
constexpr double kDegreesPerRadian = 57.29577951308232;

QString degrees(double radians)
{
    return QString::number(radians * kDegreesPerRadian, 'f', 1);
}

// Up to six significant digits: 0.0001234567 is written as 0.000123457, and 1234567 as
// 1.23457e+06.
QString general(double value)
{
    return QString::number(value, 'g', 6);
}

// An unknown algorithm number gives an empty value text; the Algorithm property is still written.
QString algorithmText(int algorithm)
{
    switch (algorithm) {
    case 1:
        return QStringLiteral("Symmetric Gain+Delay");
    case 2:
        return QStringLiteral("Asymmetric Delay");
    case 3:
        return QStringLiteral("Asymmetric Spiral");
    default:
        return QString();
    }
}

class Writer
{
public:
    // Auto-formatting puts each nested element on its own indented line.
    explicit Writer(QString& text) : xml(&text) { xml.setAutoFormatting(true); }

    void start(const char* element) { xml.writeStartElement(QLatin1String(element)); }
    void end() { xml.writeEndElement(); }

    // A negative driver and empty units each mean that attribute is left out.
    void property(const QString& name, const QString& value, const QString& units = kNoUnits, int driver = -1)
    {
        xml.writeStartElement(QStringLiteral("Property"));
        xml.writeAttribute(kName, name);
        xml.writeAttribute(kValue, value);
        if (driver >= 0)
            xml.writeAttribute(kDriver, QString::number(driver));
        if (!units.isEmpty())
            xml.writeAttribute(kUnits, units);
        xml.writeEndElement();
    }

    QXmlStreamWriter xml;
};

// Only loudspeaker children count as modules; children of any other kind are skipped.
int moduleCount(const BeamSpeakerClusterNode& node)
{
    int n = 0;
    for (const auto& child : node.children())
        if (std::dynamic_pointer_cast<LoudspeakerNode>(child))
            ++n;
    return n;
}

void writeBeam(Writer& w, const BeamSpeakerClusterNode& node, unsigned i)
{
    const int algorithm = node.getAlgorithm(i);
    w.start("Beam");
    w.start("Properties");
    w.property(QStringLiteral("Index"), QString::number(i));
    w.property(QStringLiteral("Algorithm"), algorithmText(algorithm));
    w.property(QStringLiteral("DistanceTop"), general(node.getTopRearDistance(i)), kMetres);
    w.property(QStringLiteral("DistanceBottom"), general(node.getBottomFrontDistance(i)), kMetres);
    w.property(QStringLiteral("AngleTop"), degrees(node.getTopRearAngle(i)), kDegrees);
    w.property(QStringLiteral("AngleBottom"), degrees(node.getBottomFrontAngle(i)), kDegrees);
    w.property(QStringLiteral("BeamGain"), general(node.getBeamGain(i)), kDecibels);
    w.property(QStringLiteral("GainShade"), node.getSmoothing(i) ? QStringLiteral("On") : QStringLiteral("Off"));
    // SpreadAngle is written only for algorithm 1, and SteerAngle only for algorithms 1 and 2, so
    // algorithm 3 writes neither.
    if (algorithm == 1)
        w.property(QStringLiteral("SpreadAngle"), degrees(node.getSpreading(i)), kDegrees);
    if (algorithm == 1 || algorithm == 2)
        w.property(QStringLiteral("SteerAngle"), degrees(node.getSteering(i)), kDegrees);
    // Each tap gives one Delay and one Gain property, and both carry the tap's index as the driver
    // attribute.
    const auto taps = node.getSteeringTaps(i);
    for (std::size_t j = 0; j < taps.size(); ++j) {
        const int driver = static_cast<int>(j);
        // Converts seconds to microseconds: 0.00025 s is written as 250.
        w.property(QStringLiteral("Delay"), general(taps[j].totalDelay * 1000000.0), kMicroseconds, driver);
        // The receiver takes the linear factor under the "dB" label.
        w.property(QStringLiteral("Gain"), general(taps[j].gain), kDecibels, driver);
    }
    w.property(QStringLiteral("ArrayEQGain"), general(node.getEqGain(i)), kDecibels);
    w.property(QStringLiteral("ArrayEQFrequency"), general(node.getEqFrequency(i)), kHertz);
    w.property(QStringLiteral("ArrayEQTilt"), general(node.getEqShape(i)));
    w.end(); // Properties
    w.end(); // Beam
}

} // namespace

void writeBeamInfoXml(QString& text, const std::shared_ptr<BeamSpeakerClusterNode>& node)
{
    // A null node writes nothing at all, not even the XML declaration.
    if (!node)
        return;

    Writer w(text);
    w.xml.writeStartDocument();

    w.start("Pyxo10");
    w.start("Arrays");
    w.start("Array");

    w.start("Physical");
    w.start("Properties");
    w.property(QStringLiteral("Pitch"), degrees(node->getPitch()), kDegrees);
    w.end();
    w.end();

    w.start("Design");
    w.start("Properties");
    w.property(QStringLiteral("Name"), QString::fromStdString(node->name()));
    w.property(QStringLiteral("Comments"), QString::fromStdString(node->getUserNote()));
    w.property(QStringLiteral("ModuleCount"), QString::number(moduleCount(*node)));
    w.end();

    // Design stays open here: Presets, Preset and Beams nest inside it and are closed in reverse
    // order below.
    w.start("Presets");
    w.start("Preset");
    w.start("Properties");
    w.property(QStringLiteral("Description"), QStringLiteral("preset #1"));
    w.end();

    w.start("Beams");
    const unsigned beams = node->getBeamCount();
    for (unsigned i = 0; i < beams; ++i)
        writeBeam(w, *node, i);
    w.end(); // Beams

    w.end(); // Preset
    w.end(); // Presets
    w.end(); // Design
    w.end(); // Array
    w.end(); // Arrays
    w.end(); // Pyxo10
    w.xml.writeEndDocument();
}

} // namespace quanvel
