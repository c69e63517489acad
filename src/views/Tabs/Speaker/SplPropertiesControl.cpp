#include "src/views/Tabs/Speaker/SplPropertiesControl.h"

#include "acoustics/core/CoverageMapFreqs.h"
#include "src/data/SplTypes.h"
#include "src/views/GridControl/BindableProperty.h"

#include <QLabel>

#include <cmath>
#include <limits>

namespace quanvel {

namespace {

const QString kMode = QStringLiteral("Spl_Mode");
const QString kFreq = QStringLiteral("Spl_Freq");
const QString kMin = QStringLiteral("Spl_Min_dB");
const QString kMax = QStringLiteral("Spl_Max_dB");
const QString kAuto = QStringLiteral("Spl_Auto_Adjust");
const QString kRes = QStringLiteral("Spl_Res");

struct ModeEntry
{
    int code;
    const char* name;
};
const ModeEntry kModes[] = {{1, "Octave"}, {3, "1/3 Octave"}, {-1, "All Bands"}, {-2, "Vocal Bands"}};

struct ResolutionEntry
{
    double metres;
    const char* name;
};
const ResolutionEntry kResolutions[] = {{0.5, "High"}, {1.0, "Medium"}, {2.0, "Low"}};

const acoustics::CoverageMapFreqs* bandsOf(int mode)
{
    const auto& table = acoustics::getCoverageMapFreqs();
    const auto it = table.find(mode);
    return it == table.end() ? nullptr : &it->second;
}

} // namespace

SplPropertiesControl::SplPropertiesControl() : BoundPropertiesGrid(QStringLiteral("SplPropertiesControl"))
{
    createProperties();
    layoutProperties();
}

SplPropertiesControl::~SplPropertiesControl() = default;

QStringList SplPropertiesControl::ModeNames()
{
    QStringList names;
    for (const ModeEntry& m : kModes)
        names << QString::fromLatin1(m.name);
    return names;
}

int SplPropertiesControl::ModeFromName(const QString& name)
{
    for (const ModeEntry& m : kModes)
        if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0)
            return m.code;
    return 0;
}

QString SplPropertiesControl::ModeName(int mode)
{
    for (const ModeEntry& m : kModes)
        if (m.code == mode)
            return QString::fromLatin1(m.name);
    return {};
}

QStringList SplPropertiesControl::ResolutionNames()
{
    QStringList names;
    for (const ResolutionEntry& r : kResolutions)
        names << QString::fromLatin1(r.name);
    return names;
}

double SplPropertiesControl::ResolutionMetresFromName(const QString& name)
{
    for (const ResolutionEntry& r : kResolutions)
        if (name.compare(QLatin1String(r.name), Qt::CaseInsensitive) == 0)
            return r.metres;
    return 0.0;
}

QString SplPropertiesControl::ResolutionNameFromMetres(double metres)
{
    for (const ResolutionEntry& r : kResolutions)
        if (r.metres == metres)
            return QString::fromLatin1(r.name);
    return QStringLiteral("Medium");
}

QStringList SplPropertiesControl::FrequencyLabels(int mode)
{
    QStringList labels;
    if (const auto* bands = bandsOf(mode))
        for (const std::string& label : bands->getLabels())
            labels << QString::fromStdString(label);
    return labels;
}

double SplPropertiesControl::FrequencyForLabel(int mode, const QString& label)
{
    if (const auto* bands = bandsOf(mode)) {
        const auto& labels = bands->getLabels();
        for (std::size_t i = 0; i < labels.size(); ++i)
            if (QString::fromStdString(labels[i]) == label)
                return bands->getNominal()[i];
    }
    return 0.0;
}

QString SplPropertiesControl::LabelForFrequency(int mode, double hertz)
{
    const auto* bands = bandsOf(mode);
    if (bands == nullptr)
        return {};
    QString best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < bands->getNominal().size(); ++i) {
        // The first of two equally near bands wins.
        const double distance = std::abs(bands->getNominal()[i] - hertz);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = QString::fromStdString(bands->getLabels()[i]);
        }
    }
    return best;
}

void SplPropertiesControl::createProperties()
{
    BindableProperty* mode = BindableProperty::createComboBox(kMode);
    mode->setComboBoxOptions(ModeNames());
    bindProperty(mode);
    bindProperty(BindableProperty::createComboBox(kFreq));
    BindableProperty* resolution = BindableProperty::createComboBox(kRes);
    resolution->setComboBoxOptions(ResolutionNames());
    bindProperty(resolution);
    bindProperty(BindableProperty::createLineEdit(kMax, UnitType::Decibels, 50, 36, 132, 0));
    bindProperty(BindableProperty::createLineEdit(kMin, UnitType::Decibels, 50, 36, 132, 0));
    bindProperty(BindableProperty::createToggleSwitch(kAuto, QStringLiteral("OFF"), QStringLiteral("ON")));
}

void SplPropertiesControl::layoutProperties()
{
    const std::pair<const QString*, const char*> rows[] = {{&kMode, "Bandwidth:"},  {&kFreq, "Frequency:"},
                                                           {&kRes, "Resolution:"},  {&kMax, "Upper SPL:"},
                                                           {&kMin, "Lower SPL:"},   {&kAuto, "Auto-adjust:"}};
    int row = 0;
    for (const auto& [name, caption] : rows) {
        addWidget(addLabel(QObject::tr(caption)), row, 0);
        addWidget(property(*name)->widget(), row, 1);
        ++row;
    }
    // Starting values, as a fresh project has them.
    updateBoundPropertyValue(kMode, QVariant::fromValue(SplTypes::VocalBands));
    updateBoundPropertyValue(kRes, 1.0);
    setSplRange(80, 112);
}

void SplPropertiesControl::onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                                  const QVariant& value)
{
    QVariant forwarded = value;
    if (eventType == ValueChanged) {
        if (name == kMode) {
            m_mode = ModeFromName(value.toString());
            forwarded = QVariant::fromValue(SplTypes::Mode(m_mode));
            property(kFreq)->setComboBoxOptions(FrequencyLabels(m_mode));
        } else if (name == kFreq) {
            forwarded = FrequencyForLabel(m_mode, value.toString());
            m_frequencyLabel = value.toString();
        } else if (name == kRes) {
            forwarded = ResolutionMetresFromName(value.toString());
        } else if (name == kMin) {
            // The lower level stays below the upper one: a level at or above
            // it puts the last accepted one back.
            if (value.toDouble() >= m_upperDb) {
                forwarded = m_lowerDb;
                property(kMin)->setBoundValue(m_lowerDb, false);
            } else {
                m_lowerDb = value.toDouble();
            }
        } else if (name == kMax) {
            if (value.toDouble() <= m_lowerDb) {
                forwarded = m_upperDb;
                property(kMax)->setBoundValue(m_upperDb, false);
            } else {
                m_upperDb = value.toDouble();
            }
        }
    }
    BoundPropertiesGrid::onBoundPropertyChanged(eventType, name, forwarded);
}

bool SplPropertiesControl::updateBoundPropertyValue(const QString& name, const QVariant& value)
{
    QVariant shown = value;
    if (name == kMode) {
        m_mode = SplTypes::ModeFromVariant(value);
        property(kFreq)->setComboBoxOptions(FrequencyLabels(m_mode));
        shown = ModeName(m_mode);
    } else if (name == kFreq) {
        // The frequency lists of the band groups hold no single band to choose.
        if (m_mode == SplTypes::AllBands || m_mode == SplTypes::VocalBands)
            return true;
        shown = LabelForFrequency(m_mode, value.toDouble());
        m_frequencyLabel = shown;
    } else if (name == kRes) {
        shown = ResolutionNameFromMetres(value.toDouble());
    } else if (name == kMin) {
        if (value.toDouble() >= m_upperDb)
            shown = m_lowerDb;
        else
            m_lowerDb = value.toDouble();
    } else if (name == kMax) {
        if (value.toDouble() <= m_lowerDb)
            shown = m_upperDb;
        else
            m_upperDb = value.toDouble();
    }
    return BoundPropertiesGrid::updateBoundPropertyValue(name, shown);
}

void SplPropertiesControl::setSliderValues(double, double) {}

void SplPropertiesControl::setColorMapFunction(std::function<QColor(double)> colorFunction)
{
    m_colorFunction = std::move(colorFunction);
}

void SplPropertiesControl::setSplRange(double lower, double upper)
{
    if (lower >= upper)
        lower = upper - 1;
    setSliderValues(lower, upper);
    property(kMin)->setBoundValue(lower, false);
    property(kMax)->setBoundValue(upper, false);
    m_lowerDb = lower;
    m_upperDb = upper;
}

} // namespace quanvel
