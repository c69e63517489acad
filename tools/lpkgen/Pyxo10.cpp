#include "tools/lpkgen/Pyxo10.h"

#include <algorithm>
#include <cmath>
#include <sstream>

// Where the values come from. Nothing here is measured: the values are a
// physically plausible model of a small column module, chosen to agree with what
// the rest of the system assumes of the standard module.
//
// Geometry: 12 drivers at a pitch of 0.984 m / 12 = 82 mm, centred in their slots,
// 70 mm in front of the module centre, just behind the front baffle at x = 75 mm;
// the enclosure is 150 mm deep and 120 mm wide (an assumption for a compact column).
// +x is the front, z is up. The outline spans z = -h/2 to h/2 about the module's
// own origin: the engine moves every outline down by half its height, so each
// module then hangs below its mounting point (the array's top point for the first
// module, the one above's "below" point for the next), as the views and the array
// panel draw and measure it. An outline from 0 to h would end up centred on the
// mounting point, half a module above where the panel puts it.
// Each driver is a 3-inch cone, modelled as a rigid circular piston of 35 mm radius
// (it must fit the 82 mm pitch).
//
// Directivity: the far field of a piston in an infinite baffle,
// |2 J1(ka sin θ) / (ka sin θ)|, power-averaged over five frequencies across each
// third-octave band (band data never shows the single-frequency nulls). Behind the
// baffle (θ > 90°) the enclosure shadows the driver: a rear loss that grows from
// 0 dB at low frequencies to 15 dB once the enclosure is large against the wave
// length, 15 dB · (kb)² / (1 + (kb)²) with b = 75 mm, reached in full at 180°.
// Attenuation is capped at 30 dB: cone break-up and diffraction keep real drivers
// from true nulls. The piston is axially symmetric, so the grid does not change
// with azimuth. Speed of sound 343 m/s (20 °C).
//
// Sensitivity: 88 dB SPL at 1 W, 1 m on axis per driver, broadband (a typical
// 3-inch full-range cone). The engine reads band array 2 as the level in each
// third-octave band on its own, so the broadband figure is spread over the bands:
// the response has a second-order high-pass at 120 Hz (the closed-box resonance of
// a small driver) and a first-order roll-off at 18 kHz, and its band levels are
// scaled so that their power sum over the 28 bands is exactly the 88 dB (about
// 74 dB in each band of the pass band). At 0 dB array gain each driver is driven
// at that 1 W.
//
// Headroom: each driver is rated for 15 W continuous (AES, pink noise) and has an
// amplifier channel of 20 W into its 8 ohm; the lower of the two limits the drive,
// so full drive is 15 W, 11.8 dB above the 1 W of the band levels. Band array 4
// (read by the arrays' maximum-gain computation as a power ratio) holds that ratio,
// 15, in every band.
//
// So one driver reaches 88 + 11.8 = 99.8 dB at 1 m, and twelve adding in phase on
// axis 21.6 dB more; at 10 m that is about 100 dB for one module at full drive
// (the engine gives 88.5 dB at 0 dB gain, 100.1 dB at its maximum gain of 11.6 dB)
// and about 107.5 dB for three.
//
// Band arrays 1, 3, 5 to 8, the header's ignored fields and the polar's 3-vector
// are not read by the system and are written as zeros. The band mask selects every
// band.
//
// Component value: 14.5, the module's mass in kg (an array sums it).
//
// EQ tables: a shelf (scaled: 0 dB at low frequencies, −gain towards 24 kHz). A
// wider beam spreads the high-frequency energy over a larger angle, so the tables
// answer a negative BoostOrCut (a lift of the highs) that grows with the spread or
// opening angle; the corner frequency falls as the array grows, since a longer
// array keeps its own directivity down to lower frequencies. Tilt, the shelf's
// shape, stays within 0 to 10.

namespace quanvel::lpkgen::pyxo10 {

namespace {
constexpr double pi = 3.141592653589793;
constexpr double speedOfSound = 343.0;
constexpr double pistonRadius = 0.035;
constexpr double enclosureHalfDepth = 0.075;
constexpr double enclosureHalfWidth = 0.060;
constexpr double driverX = 0.070;
constexpr double maxAttenuation = 30.0;
constexpr double highPassHz = 120.0;
constexpr double lowPassHz = 18000.0;
constexpr double nominalDriveW = 1.0;
constexpr double driverRatingW = 15.0;
constexpr double amplifierRatingW = 20.0;

double bandCentre(int k)
{
    return 1000.0 * std::pow(10.0, (k - 15) / 10.0);
}

double pistonPower(double ka, double polarRadians)
{
    const double x = ka * std::sin(polarRadians);
    if (std::fabs(x) < 1e-9)
        return 1.0;
    const double d = 2.0 * std::cyl_bessel_j(1.0, x) / x;
    return d * d;
}

std::string number(double value)
{
    std::ostringstream out;
    out.precision(6);
    out << value;
    return out.str();
}
} // namespace

namespace {
// The shape of the on-axis response in dB, 0 in the middle of the pass band.
double responseShape(double f)
{
    const double highPass = std::pow(f / highPassHz, 4.0);
    return 10.0 * std::log10(highPass / (1.0 + highPass)) - 10.0 * std::log10(1.0 + std::pow(f / lowPassHz, 2.0));
}

// The band level of the flat part of the response: the sensitivity less the
// power sum of the shape over every band.
double passBandLevel()
{
    double sum = 0.0;
    for (int k = 0; k < bandCount; ++k)
        sum += std::pow(10.0, responseShape(bandCentre(k)) / 10.0);
    return sensitivity - 10.0 * std::log10(sum);
}
} // namespace

double onAxisLevel(double f)
{
    static const double level = passBandLevel();
    return level + responseShape(f);
}

double driveHeadroom()
{
    return std::min(driverRatingW, amplifierRatingW) / nominalDriveW;
}

double attenuation(double polarDegrees, double bandCentreHz)
{
    const double front = std::min(polarDegrees, 90.0) * pi / 180.0;
    double power = 0.0;
    for (int s = -2; s <= 2; ++s)
    {
        const double f = bandCentreHz * std::pow(2.0, s / 15.0); // five points across the third octave
        power += pistonPower(2.0 * pi * f / speedOfSound * pistonRadius, front) / 5.0;
    }
    double dB = -10.0 * std::log10(std::max(power, 1e-12));
    if (polarDegrees > 90.0)
    {
        const double kb = 2.0 * pi * bandCentreHz / speedOfSound * enclosureHalfDepth;
        const double rearLoss = 15.0 * kb * kb / (1.0 + kb * kb);
        dB += rearLoss * (polarDegrees - 90.0) / 90.0;
    }
    return std::min(dB, maxAttenuation);
}

ModelSpec model(float resolutionDegrees)
{
    ModelSpec m;
    m.name = modelName;
    m.maker = "Velkor Dizidididavu";
    m.description = "Pyxo10 Powered Beam-steering Array Loudspeaker";
    m.revision = "Pyxo10_v1.0";
    m.box = {float(-enclosureHalfDepth), float(-enclosureHalfWidth), -moduleHeight / 2,
             float(enclosureHalfDepth), float(enclosureHalfWidth), moduleHeight / 2};
    m.componentValue = 14.5f;

    PolarSpec polar;
    polar.name = "Pyxo10 driver";
    polar.label = "Piston 35 mm in baffle, rear loss";
    polar.resolutionDegrees = resolutionDegrees;
    polar.id = 1;
    polar.box = {-0.02f, -0.04f, -0.04f, 0.0f, 0.04f, 0.04f};
    for (auto& array : polar.bandArrays)
        array.assign(bandCount, 0.0f);
    for (int k = 0; k < bandCount; ++k)
    {
        polar.bandArrays[1][size_t(k)] = float(onAxisLevel(bandCentre(k)));
        polar.bandArrays[3][size_t(k)] = float(driveHeadroom());
    }
    // The reader's own grid: azimuth slowest, then polar angle, then band.
    const uint32_t values = gridValueCount(resolutionDegrees);
    const double step = double(resolutionDegrees) * 0.017453292519943295 * 57.29577951308232;
    const auto polarPoints = uint32_t(std::trunc(180.0 / step) + 1.0);
    const uint32_t azimuthPoints = values / bandCount / polarPoints;
    polar.levelGrid.reserve(values);
    for (uint32_t i = 0; i < azimuthPoints; ++i)
        for (uint32_t j = 0; j < polarPoints; ++j)
            for (int k = 0; k < bandCount; ++k)
                polar.levelGrid.push_back(float(attenuation(j * step, bandCentre(k))));
    m.polars.push_back(polar);

    // Driver 1 is the top one; each has its own amplifier channel (transformer).
    // Mirror images about the middle to the last bit, as the beams' symmetry expects.
    const double pitch = double(moduleHeight) / driverCount;
    for (int i = 0; i < driverCount; ++i)
    {
        TransformerSpec t;
        t.name = "Channel " + std::to_string(i + 1);
        t.id = i + 1;
        t.levelCode = 3;
        m.transformers.push_back(t);

        DriverSpec d;
        d.name = "Driver " + std::to_string(i + 1);
        d.position = {float(driverX), 0.0f, float(pitch * ((driverCount - 1) / 2.0 - i))};
        d.transformerId = i + 1;
        d.polarId = 1;
        m.drivers.push_back(d);
    }

    // The outline: the enclosure as six quads, half the module height below and
    // above the origin. The front (grille) face has face type 1, the others 0.
    const float x0 = float(-enclosureHalfDepth), x1 = float(enclosureHalfDepth);
    const float y0 = float(-enclosureHalfWidth), y1 = float(enclosureHalfWidth);
    const float z0 = -moduleHeight / 2, z1 = moduleHeight / 2;
    auto face = [&](int type, std::array<std::array<float, 3>, 4> corners) {
        FaceSpec f;
        f.faceType = type;
        f.corners = corners;
        m.faces.push_back(f);
    };
    face(1, {{{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}}); // front
    face(0, {{{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}}}); // back
    face(0, {{{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}}); // right
    face(0, {{{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}}}); // left
    face(0, {{{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}}); // top
    face(0, {{{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}}); // bottom
    return m;
}

DescriptionSpec description()
{
    DescriptionSpec d;
    d.name = modelName;
    d.family = "Pyxo";
    d.description = "Pyxo10 Powered Beam-steering Array Loudspeaker";
    d.generator = generatorVersion;
    d.bom = {{"Pyxo10", "PYX10-BK", "Pyxo10 Powered Beam-steering Array Loudspeaker, black"},
             {"Pyxo10 Link Kit", "PYX10-LK", "Link plates and pins to join one module to the next"}};
    d.acousticalPath = "Acoustics";
    d.spm = "Pyxo10.spm";
    d.maxBeams = "2";
    d.algorithms = {{"SymmetricalSpreadSteer", "EQ", "SpreadEQ.xml"},
                    {"AsymmetricalSteer", "", ""},
                    {"AsymmetricalSpiral", "EQ", "SpiralEQ.xml"}};
    // The next module hangs directly below: one module height down, not rotated.
    ConnectionSpec below;
    below.name = modelName;
    below.position = "below";
    below.z = number(-double(moduleHeight));
    d.connections = {below};
    return d;
}

std::string spreadTable()
{
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>\n";
    for (const bool shading : {true, false})
    {
        xml << "  <" << (shading ? "ShadingOn" : "ShadingOff") << ">\n";
        for (int modules = 1; modules <= 3; ++modules)
        {
            xml << "    <Modules count=\"" << modules << "\">\n";
            for (int deg = 0; deg <= 40; deg += 5)
            {
                // The raised-cosine shading already widens the beam: it needs less lift.
                const double lift = 4.5 * deg / 40.0 * (shading ? 0.8 : 1.0);
                const double corner = 3000.0 / std::sqrt(double(modules));
                const double shape = 1.0 + deg / 40.0;
                xml << "      <Angle deg=\"" << deg << "\"><LowCutFreq>" << number(corner) << "</LowCutFreq><Tilt>"
                    << number(shape) << "</Tilt><BoostOrCut>" << number(-lift) << "</BoostOrCut></Angle>\n";
            }
            xml << "    </Modules>\n";
        }
        xml << "  </" << (shading ? "ShadingOn" : "ShadingOff") << ">\n";
    }
    xml << "</Root>\n";
    return xml.str();
}

std::string spiralTable()
{
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>\n";
    for (int modules = 1; modules <= 3; ++modules)
    {
        xml << "  <Modules count=\"" << modules << "\">\n";
        for (int incident = -30; incident <= 30; incident += 10)
        {
            // The angle's number stands before its nested elements, ended by the line break.
            xml << "    <IncidentAngle>" << incident << "\n";
            for (int open = 10; open <= 70; open += 10)
            {
                xml << "      <OpenAngle>" << open << "\n";
                for (int metres : {5, 10, 20, 40})
                {
                    // More opening, a steeper incidence and a longer throw (air absorption)
                    // all ask for more lift of the highs.
                    const double lift = 5.0 * open / 70.0 * (1.0 + std::abs(incident) / 60.0) + 0.02 * metres;
                    const double corner = 2500.0 / std::sqrt(double(modules));
                    xml << "        <Distance meter=\"" << metres << "\"><LowCutFreq>" << number(corner)
                        << "</LowCutFreq><Tilt>1.5</Tilt><BoostOrCut>" << number(-lift) << "</BoostOrCut></Distance>\n";
                }
                xml << "      </OpenAngle>\n";
            }
            xml << "    </IncidentAngle>\n";
        }
        xml << "  </Modules>\n";
    }
    xml << "</Root>\n";
    return xml.str();
}

namespace {
std::vector<char> bytesOf(const std::string& text)
{
    return std::vector<char>(text.begin(), text.end());
}
} // namespace

PackageSpec package(float resolutionDegrees)
{
    PackageSpec p;
    p.entries.push_back({mainEntry, bytesOf(writeDescription(description()))});
    p.entries.push_back({modelEntry, writeModel(model(resolutionDegrees))});
    p.entries.push_back({spreadEntry, bytesOf(spreadTable())});
    p.entries.push_back({spiralEntry, bytesOf(spiralTable())});
    return p;
}

} // namespace quanvel::lpkgen::pyxo10
