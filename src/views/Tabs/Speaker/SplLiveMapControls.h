#pragma once

#include "src/views/GridControl/BoundPropertiesGrid.h"

#include <QPointer>
#include <QString>

#include <memory>

class QAbstractButton;
class QLabel;
class QTimer;

namespace quanvel {

// The strip above the loudspeakers tab's views that switches the SPL map and
// automatic calculation on and off, offers "Recalculate" when the map is shown
// but not calculated automatically, and shows "SPL calculating" with growing
// dots while the engine is busy, polled once a second.
class SplLiveMapControls : public BoundPropertiesGrid
{
public:
    SplLiveMapControls();
    ~SplLiveMapControls() override;

    void onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name, const QVariant& value) override;
    void createProperties() override;
    void layoutProperties() override;
    bool updateBoundPropertyValue(const QString& name, const QVariant& value) override;

    // One tick of the status timer: asks the application object's engine
    // whether it is calculating; no application or no engine counts as idle.
    void pollEngineStatus();
    void updateCalculatingStatus(bool calculating);

    QAbstractButton* recalculateButton() const { return m_recalculateButton; }
    QLabel* autoCalculateCaption() const { return m_autoCalculateCaption; }
    QLabel* statusLabel() const { return m_statusLabel; }
    int statusStep() const { return m_statusStep; }
    // Runs from construction to destruction, also while the strip is hidden.
    const QTimer* statusTimer() const { return m_statusTimer.get(); }

private:
    void showMap(bool on);
    void showAutoCalculate(bool on);

    QPointer<QAbstractButton> m_recalculateButton;
    QLabel* m_autoCalculateCaption = nullptr;
    QLabel* m_statusLabel = nullptr;
    int m_statusStep = 0;
    std::unique_ptr<QTimer> m_statusTimer;
};

} // namespace quanvel
