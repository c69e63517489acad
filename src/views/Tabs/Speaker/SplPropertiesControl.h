#pragma once

#include "src/views/GridControl/BoundPropertiesGrid.h"

#include <QColor>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace quanvel {

// The SPL display settings panel of the loudspeakers/analysis tab: band mode,
// frequency, map resolution, the colour range and its automatic fitting. The
// SPL map adapter listens to it and pushes the project's settings into it.
//
// The panel translates between what its controls show and what the listener
// works with: a mode name becomes a SplTypes::Mode, a band label its centre
// frequency in hertz, a resolution name its spacing in metres, and back.
class SplPropertiesControl : public BoundPropertiesGrid
{
public:
    SplPropertiesControl();
    ~SplPropertiesControl() override;

    void createProperties() override;
    void layoutProperties() override;
    void onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name, const QVariant& value) override;
    bool updateBoundPropertyValue(const QString& name, const QVariant& value) override;

    // The colour-range slider's handles; nothing until the tab attaches a slider.
    virtual void setSliderValues(double lower, double upper);
    // The level-to-colour function with which the colour-range slider paints its band.
    virtual void setColorMapFunction(std::function<QColor(double)> colorFunction);
    // A new display range, the lower level kept below the upper one: slider,
    // level fields (without events) and the stored range.
    virtual void setSplRange(double lower, double upper);

    // The band label last chosen, kept across mode changes; reset to an empty
    // text when all maps are cleared.
    const QVariant& frequencyLabel() const { return m_frequencyLabel; }
    void setFrequencyLabel(const QVariant& label) { m_frequencyLabel = label; }

    double lowerDb() const { return m_lowerDb; }
    double upperDb() const { return m_upperDb; }
    int mode() const { return m_mode; }
    const std::function<QColor(double)>& colorMapFunction() const { return m_colorFunction; }

    static QStringList ModeNames();
    // 0 for a name that is no mode's (compared without case).
    static int ModeFromName(const QString& name);
    static QString ModeName(int mode);
    static QStringList ResolutionNames();
    // 0.5, 1 or 2 metres; 0 for a name that is none of them.
    static double ResolutionMetresFromName(const QString& name);
    // "Medium" for any spacing other than 0.5, 1 or 2 metres.
    static QString ResolutionNameFromMetres(double metres);
    // The band labels of a mode; empty for a mode without bands.
    static QStringList FrequencyLabels(int mode);
    // The nominal centre of the band with that label; 0 when none has it.
    static double FrequencyForLabel(int mode, const QString& label);
    // The label of the band whose nominal centre is nearest the frequency.
    static QString LabelForFrequency(int mode, double hertz);

private:
    double m_lowerDb = 36.0;
    double m_upperDb = 132.0;
    int m_mode = -2;
    QVariant m_frequencyLabel;
    std::function<QColor(double)> m_colorFunction;
};

} // namespace quanvel
