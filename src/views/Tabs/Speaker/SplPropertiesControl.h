#pragma once

#include "src/views/GridControl/BoundPropertiesGrid.h"
#include "src/views/Tabs/BaseComponents/SPLVerticalRangeSliderWidget.h"
#include "src/views/Tabs/Speaker/SplNames.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>

class QFrame;

namespace quanvel {

// The SPL display settings panel of the loudspeakers/analysis tab: band mode,
// frequency, map resolution, the colour range and its automatic fitting. The
// SPL map adapter listens to it and pushes the project's settings into it.
//
// The panel translates between what its controls show and what the listener
// works with: a mode name becomes a SplTypes::Mode, a band label its centre
// frequency in hertz, a resolution name its spacing in metres, and back. It
// keeps the lower level below the upper one and the colour-range slider in
// step with the two level fields; every slider value that changes comes back
// through setLowerFromSlider / setUpperFromSlider and reaches the listener.
class SplPropertiesControl : public BoundPropertiesGrid
{
public:
    SplPropertiesControl();
    ~SplPropertiesControl() override;

    void createProperties() override;
    void layoutProperties() override;
    void onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name, const QVariant& value) override;
    bool updateBoundPropertyValue(const QString& name, const QVariant& value) override;
    void onThemeChanged(const UiTypes::UiTheme& theme) override;

    // The colour-range slider, attached once by the tab; not owned.
    void setColorMapSlider(SPLVerticalRangeSliderWidget* slider);
    SPLVerticalRangeSliderWidget* colorMapSlider() const { return m_colorMapSlider; }
    // The slider's handles; nothing until a slider is attached.
    virtual void setSliderValues(double lower, double upper);
    // The level-to-colour function with which the attached slider paints its
    // band; dropped without a slider.
    virtual void setColorMapFunction(std::function<QColor(double)> colorFunction);
    // A new display range after an automatic fit, the lower level kept below
    // the upper one: slider, level fields (without events) and the stored range.
    virtual void setSplRange(double lower, double upper);

    // Connected to the slider's value signals: the field follows without an
    // event of its own, the listener is told the level.
    void setUpperFromSlider(double level);
    void setLowerFromSlider(double level);

    // The band label last chosen, kept across mode changes; reset to an empty
    // text when all maps are cleared.
    const QVariant& frequencyLabel() const { return m_frequencyLabel; }
    void setFrequencyLabel(const QVariant& label) { m_frequencyLabel = label; }

    double lowerDb() const { return m_lowerDb; }
    double upperDb() const { return m_upperDb; }
    int mode() const { return m_mode; }
    const QString& modeName() const { return m_modeName; }

    static QStringList FrequencyLabels(int mode) { return SplFrequencyLabels(mode); }
    static QString LabelForFrequency(int mode, double hertz) { return SplLabelForFrequency(mode, hertz); }

private:
    // Refills the frequency list with the mode's bands, showing the first;
    // with keepSameOptions a list that holds them already stays as it is.
    void fillFrequencyOptions(int mode, bool keepSameOptions);
    void watchFrequencyList();

    double m_lowerDb = 36.0;
    double m_upperDb = 132.0;
    int m_mode = -2;
    QPointer<SPLVerticalRangeSliderWidget> m_colorMapSlider;
    QVariant m_frequencyLabel;
    QString m_modeName = SplModeName(-2);
    QFrame* m_modeSeparator = nullptr;
    QFrame* m_rangeSeparator = nullptr;
    // A highlighted band went to the listener and no band was reported since.
    bool m_highlightForwarded = false;
};

} // namespace quanvel
