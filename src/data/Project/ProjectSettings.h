#pragma once

// The settings of the open project: descriptive texts, the acoustic
// environment, the view state of both workspace tabs and the SPL display.

#include "src/math/Vector3T.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>

namespace quanvel {

class ProjectSettings : public QObject
{
    Q_OBJECT

public:
    enum Tab { Venue = 0, Speaker = 1 };

    explicit ProjectSettings(QObject* parent = nullptr);
    ~ProjectSettings() override;

    QString getVersion() const;
    QString getVenueName() const;
    QString getDesigner() const;
    QString getNotes() const;
    bool getAirAbsorptionEnabled() const;
    double getTemperature() const;
    double getHumidity() const;
    // 0.0 and (0, 0, 0) for an index above 3.
    double getViewZoom(int index) const;
    math::Vec3 getViewCameraTranslation(int index) const;
    // False for a tab above 1.
    bool getZoomPaired(Tab tab) const;
    bool getAutoCalculate() const;
    bool getSplVisibility() const;
    int getSplOctaveMode() const;
    double getSplFreqCtr() const;
    double getSplLowValue() const;
    double getSplHighValue() const;
    bool getSplAutoAdjustRange() const;
    bool getSplRelative() const;
    double getSplResolution() const;
    bool getThrowLines() const;
    double getDefaultEarHeight() const;

    // A setter that finds the value unchanged stores nothing and emits nothing.
    void setVersion(const QString& value);
    void setVenueName(const QString& value);
    void setDesigner(const QString& value);
    // Carriage-return-line-feed pairs are stored as plain line feeds.
    void setNotes(const QString& value);
    void setAirAbsorptionEnabled(bool value);
    void setTemperature(double value);
    void setHumidity(double value);
    // The view state is ignored while the defaults are being applied.
    void setViewZoom(int index, double value);
    void setViewCameraTranslation(int index, const math::Vec3& value);
    void setZoomPaired(Tab tab, bool value);
    void setAutoCalculate(bool value);
    void setSplVisibility(bool value);
    void setThrowLines(bool value);
    void setDefaultEarHeight(double value);
    // The SPL display values are always stored, never signalled: they are
    // saved with the project but do not mark it modified.
    void setSplOctaveMode(int value);
    void setSplFreqCtr(double value);
    void setSplLowValue(double value);
    void setSplHighValue(double value);
    void setSplResolution(double value);
    void setSplAutoAdjustRange(bool value);
    void setSplRelative(bool value);

    void resetToDefaults();

signals:
    void airAbsorptionEnabledChanged();
    void temperatureChanged();
    void humidityChanged();
    void zoomIsPairedChanged(quanvel::ProjectSettings::Tab tab);
    void settingsChanged();
    void throwLinesChanged();

private:
    struct Values;
    std::unique_ptr<Values> values;
};

} // namespace quanvel
