/*
 * Tables of band-mode and map-resolution names, the lookups between them and their codes, and
 * conversions between band labels and nominal frequencies. Band data comes from the coverage-map
 * table of the acoustics library, keyed by mode code. Name lookups ignore case; unknown input
 * falls back to fixed values (mode 0, resolution 3, an empty string or 0 Hz) rather than failing.
 */
#include "src/views/Tabs/Speaker/SplNames.h"

#include "acoustics/core/CoverageMapFreqs.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace quanvel {

namespace {

// Built before the program starts, like every table of names here.
const std::map<int, QString> kModeNames = {{1, QStringLiteral("Octave")},
                                           {3, QStringLiteral("1/3 Octave")},
                                           {-1, QStringLiteral("All Bands")},
                                           {-2, QStringLiteral("Vocal Bands")}};
// Codes 0 to 2 run from fine to coarse, matching 0.5, 1 and 2 metres in SplResolutionMetres.
const std::map<int, QString> kResolutionNames = {
    {0, QStringLiteral("High")}, {1, QStringLiteral("Medium")}, {2, QStringLiteral("Low")}};

// A mode missing from the coverage table yields null, which the label functions below turn into an
// empty list, 0 Hz or an empty string.
const acoustics::CoverageMapFreqs* bandsOf(int mode)
{
    const auto& table = acoustics::getCoverageMapFreqs();
    const auto it = table.find(mode);
    return it == table.end() ? nullptr : &it->second;
}

} // namespace

QStringList SplModeNameList()
{
    // The order of the list, not of the codes.
    return {kModeNames.at(1), kModeNames.at(3), kModeNames.at(-1), kModeNames.at(-2)};
}

int SplModeFromName(const QString& name)
{
    // A linear search over the four entries; "octave", for example, matches "Octave" and gives 1.
    for (const auto& [code, text] : kModeNames)
        if (name.compare(text, Qt::CaseInsensitive) == 0)
            return code;
    return 0;
}

QString SplModeName(int mode)
{
    const auto it = kModeNames.find(mode);
    return it == kModeNames.end() ? QString() : it->second;
}

QStringList SplResolutionNameList()
{
    return {kResolutionNames.at(0), kResolutionNames.at(1), kResolutionNames.at(2)};
}

int SplResolutionFromName(const QString& name)
{
    for (const auto& [code, text] : kResolutionNames)
        if (name.compare(text, Qt::CaseInsensitive) == 0)
            return code;
    return 3;
}

QString SplResolutionName(int code)
{
    const auto it = kResolutionNames.find(code);
    // A code of 3 from an unknown name therefore still displays as "Medium".
    return it == kResolutionNames.end() ? kResolutionNames.at(1) : it->second;
}

double SplResolutionMetres(int code)
{
    switch (code) {
    case 0: return 0.5;
    case 1: return 1.0;
    case 2: return 2.0;
    default: return 0.0;
    }
}

int SplResolutionFromMetres(double metres)
{
    // Exact comparison only: 0.75 gives 3, which SplResolutionName shows as "Medium" and
    // SplResolutionMetres turns into 0.0.
    if (metres == 0.5)
        return 0;
    if (metres == 1.0)
        return 1;
    if (metres == 2.0)
        return 2;
    return 3;
}

QStringList SplFrequencyLabels(int mode)
{
    QStringList labels;
    if (const auto* bands = bandsOf(mode))
        for (const std::string& label : bands->getLabels())
            labels << QString::fromStdString(label);
    return labels;
}

double SplFrequencyForLabel(int mode, const QString& label)
{
    if (const auto* bands = bandsOf(mode)) {
        const auto& labels = bands->getLabels();
        // Labels and nominal centres are parallel vectors sharing an index. The label match here
        // is case-sensitive, unlike the name lookups.
        for (std::size_t i = 0; i < labels.size(); ++i)
            if (QString::fromStdString(labels[i]) == label)
                return bands->getNominal()[i];
    }
    return 0.0;
}

QString SplLabelForFrequency(int mode, double hertz)
{
    const auto* bands = bandsOf(mode);
    if (bands == nullptr || bands->getNominal().empty())
        return {};
    const auto& nominal = bands->getNominal();
    const auto& labels = bands->getLabels();
    double bestDistance = *std::max_element(nominal.begin(), nominal.end());
    QString best;
    // For example, with centres 125, 250 and 500 and a request for 300 Hz, the search starts at
    // distance 500, takes 125 at 175, then 250 at 50, rejects 500 at 200 and returns the label of
    // 250.
    for (std::size_t i = 0; i < nominal.size(); ++i) {
        if (nominal[i] == hertz)
            return QString::fromStdString(labels[i]);
        // A later band must be strictly nearer: the first of two equally near wins.
        const double distance = std::abs(nominal[i] - hertz);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = QString::fromStdString(labels[i]);
        }
    }
    return best;
}

} // namespace quanvel
