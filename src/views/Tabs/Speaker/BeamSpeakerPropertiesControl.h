#pragma once

#include "src/views/GridControl/BoundPropertiesGrid.h"

#include <QString>

#include <map>

class QFrame;
class QWidget;

namespace quanvel {

// The array panel of the loudspeakers tab: position, configuration and the
// shape of each beam of one selected beam-steered array. The entity list is its
// listener and hands its edits to the loudspeaker adapter, which pushes the
// array's values back through updateBoundPropertyValue.
//
// Besides the controls the panel decides which rows are shown (by the beam
// count and each beam's shape), which beam column is the one being edited and
// the colours of the two columns.
class BeamSpeakerPropertiesControl : public BoundPropertiesGrid
{
public:
    // The caption and control of one beam-column row; either may be null.
    struct BeamRowEntry
    {
        QWidget* caption = nullptr;
        QWidget* control = nullptr;
        bool secondBeam = false;
    };
    using BeamRowTable = std::map<QString, BeamRowEntry>;

    BeamSpeakerPropertiesControl();
    ~BeamSpeakerPropertiesControl() override;

    void onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name, const QVariant& value) override;
    void createProperties() override;
    void layoutProperties() override;
    bool updateBoundPropertyValue(const QString& name, const QVariant& value) override;
    void onThemeChanged(const UiTypes::UiTheme& theme) override;

    void createArrayProperties();
    // The rows of beam 1 or 2; any other number is logged and thrown.
    void bindBeamProperties(int beam);
    // Builds the column frame of beam 1 or 2; any other number is logged and thrown.
    QFrame* setupBeamProperties(int beam);

    int selectedBeam() const { return m_selectedBeam; }
    bool dualBeams() const { return m_dualBeams; }
    QWidget* beamDivider() const { return m_beamDivider; }
    QFrame* beamFrame(int beam) const { return beam == 2 ? m_beam2Frame : m_beam1Frame; }
    // Keyed by the per-beam property names and "Title1", "Title2" for the
    // column captions.
    const BeamRowTable& beamRowTable() const { return m_beamRowTable; }

private:
    // Makes the beam of a per-beam property the edited one and tells the listener.
    void selectBeamOf(const QString& name);
    void restyleBeamColumns();
    void updateBeamCountRows(const QString& text);
    void updateShapeRows(int beam);
    void setRowVisible(const QString& key, bool visible);
    void addBeamRow(QWidget* frame, int row, const QString& key, QWidget* caption, QWidget* control, int beam);

    QWidget* m_beamDivider = nullptr;
    QFrame* m_beam1Frame = nullptr;
    QFrame* m_beam2Frame = nullptr;
    int m_selectedBeam = 1;
    bool m_dualBeams = false;
    QString m_beamCountText;
    // Per panel: it points at this panel's widgets.
    BeamRowTable m_beamRowTable;
};

} // namespace quanvel
