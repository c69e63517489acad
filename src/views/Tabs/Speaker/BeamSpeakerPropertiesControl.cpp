/*
 * Builds the property panel for a beam-steered array: array-level fields plus two copies of each
 * per-beam property, named by appending 1 or 2. The constructor creates all properties first and
 * lays them out afterwards, because layout looks each widget up by name. Every row of a beam
 * column goes into m_beamRowTable, and visibility is switched through that table: second-beam rows
 * follow the beam count, and the steering, spreading and smoothing rows follow each beam's shape.
 * Edits, focus changes and pushed values all pass through the same update helpers, which also
 * track the selected beam and recolour the two column frames.
 */
#include "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BuildStyleSheet.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>

#include <cmath>
#include <stdexcept>

namespace quanvel {

namespace {

// Source path passed to the logger with each logged exception.
constexpr const char* kSource = "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl";
// Bounds in radians for pitch and the per-beam angles.
constexpr double kHalfPi = M_PI / 2.0;

QString tr(const char* text)
{
    // Translations are looked up under this class's name as context.
    return QCoreApplication::translate("BeamSpeakerPropertiesControl", text);
}

// Names of the beam-count combo and the main/second toggle, compared on every property event.
const QString kBeams = QStringLiteral("Beam_Beams");
const QString kSelection = QStringLiteral("Beam_BeamSelection");

// The per-beam properties in identifier order, without the beam number.
const char* const kBeamProperties[] = {
    "Beam_AutoManual",          "Beam_EvenessMaxSpl",  "Beam_Manual",          "Beam_MainGain",
    "Beam_TopRearDistance",     "Beam_TopRearAngle",   "Beam_BottomFrontDistance", "Beam_BottomFrontAngle",
    "Beam_SteeringAngle",       "Beam_SpreadingAngle", "Beam_Smoothing",
};

QString beamName(const char* base, int beam)
{
    // For example beamName("Beam_MainGain", 2) gives "Beam_MainGain2".
    return QString::fromLatin1(base) + QString::number(beam);
}

// 1 or 2 for a per-beam property, 0 for any other name.
int beamOf(const QString& name)
{
    // Linear search over all 22 numbered names. Array-level names such as "Beam_Beams" fall
    // through to 0.
    for (const char* base : kBeamProperties)
        for (int beam = 1; beam <= 2; ++beam)
            if (name == beamName(base, beam))
                return beam;
    return 0;
}

[[noreturn]] void wrongBeamCount(const char* function, int line)
{
    const std::logic_error error("Wrong number of beams specified");
    // Logged before it is thrown; [[noreturn]] lets callers go on without a return path after the
    // call.
    TidewellLogger::instance().logException(error, kSource, function, line);
    throw error;
}

QString dualText()
{
    // The same function builds the combo option and tests for dual mode, so both use the same
    // translated text.
    return tr("Dual (Dante)");
}

} // namespace

BeamSpeakerPropertiesControl::BeamSpeakerPropertiesControl()
    : BoundPropertiesGrid(QStringLiteral("BeamSpeakerPropertiesGridControl"))
{
    try {
        createProperties();
        layoutProperties();
    } catch (const std::exception& e) {
        // Logged here and rethrown, so construction still fails for the caller.
        TidewellLogger::instance().logException(e, kSource, "BeamSpeakerPropertiesControl", 117);
        throw;
    }
}

BeamSpeakerPropertiesControl::~BeamSpeakerPropertiesControl() = default;

void BeamSpeakerPropertiesControl::createProperties()
{
    // Array properties come first, then both beams, so every name the layout asks for exists
    // before it runs.
    createArrayProperties();
    bindBeamProperties(1);
    bindBeamProperties(2);
}

void BeamSpeakerPropertiesControl::createArrayProperties()
{
    BindableProperty* comments = BindableProperty::createMultiLineEdit(QStringLiteral("Beam_Comments"), 50);
    comments->widget()->setFixedHeight(50);
    bindProperty(comments);

    BindableProperty* modules = BindableProperty::createComboBox(QStringLiteral("Beam_Modules"));
    // The module count is offered as text options from 1 to 3.
    modules->setComboBoxOptions({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    modules->widget()->setToolTip(tr("Number of modules"));
    modules->widget()->setMaximumWidth(60);
    modules->widget()->setFixedHeight(20);
    bindProperty(modules);

    BindableProperty* beams = BindableProperty::createComboBox(kBeams);
    beams->setComboBoxOptions({tr("Single"), dualText()});
    beams->widget()->setToolTip(tr("Number of beams"));
    beams->widget()->setMaximumWidth(120);
    beams->widget()->setFixedSize(110, 20);
    bindProperty(beams);

    struct Field
    {
        const char* name;
        UnitType unit;
        double minimum, maximum;
        int decimals, width;
    };
    // Each row gives a line edit's unit, range, decimals and fixed width. The angles are in
    // radians: pitch within a quarter turn either way, yaw within a half turn.
    const Field fields[] = {
        {"Cluster_Gain", UnitType::Decibels, -60, 60, 1, 95},
        {"Cluster_Delay", UnitType::Milliseconds, 0, 10000, 3, 95},
        {"Beam_PosX", UnitType::Distance, -1000, 1000, 1, 95},
        {"Beam_PosY", UnitType::Distance, -1000, 1000, 1, 95},
        {"Beam_TopPosition", UnitType::Distance, -1000, 1000, 1, 95},
        {"Beam_CenterPosition", UnitType::Distance, -1000, 1000, 1, 95},
        {"Beam_BottomPosition", UnitType::Distance, -1000, 1000, 1, 95},
        {"Beam_PitchPosition", UnitType::Angle, -kHalfPi, kHalfPi, 1, 75},
        {"Beam_YawPosition", UnitType::Angle, -M_PI, M_PI, 1, 75},
    };
    for (const Field& f : fields) {
        BindableProperty* p = BindableProperty::createLineEdit(QString::fromLatin1(f.name), f.unit, 50, f.minimum,
                                                               f.maximum, f.decimals);
        p->widget()->setFixedWidth(f.width);
        bindProperty(p);
    }

    // Off stands for beam 1 and on for beam 2, matching selectBeamOf and updateBoundPropertyValue.
    bindProperty(BindableProperty::createToggleSwitch(kSelection, tr("Main"), tr("2nd")));
}

void BeamSpeakerPropertiesControl::bindBeamProperties(int beam)
{
    // Only beams 1 and 2 are valid; anything else is logged and thrown before a property is
    // created.
    if (beam != 1 && beam != 2)
        wrongBeamCount("bindBeamProperties", 362);

    auto add = [&](const char* base) -> BindableProperty* {
        const QString name = beamName(base, beam);
        const QString b = QString::fromLatin1(base);
        BindableProperty* p = nullptr;
        if (b == QLatin1String("Beam_AutoManual")) {
            p = BindableProperty::createToggleSwitch(name, tr("Auto"), tr("Manual"));
        } else if (b == QLatin1String("Beam_EvenessMaxSpl")) {
            p = BindableProperty::createToggleSwitch(name, tr("Eveness"), tr("Max SPL"));
        } else if (b == QLatin1String("Beam_Manual")) {
            p = BindableProperty::createComboBox(name);
            p->setComboBoxOptions({tr("Steer / Spread"), tr("Flat Floor"), tr("Raked Floor")});
            p->widget()->setToolTip(tr("Beam shape"));
            p->widget()->setFixedHeight(20);
            p->widget()->setMaximumWidth(160);
        } else if (b == QLatin1String("Beam_MainGain")) {
            p = BindableProperty::createLineEdit(name, UnitType::Decibels, 50, -10, 10, 1);
        } else if (b.endsWith(QLatin1String("Distance"))) {
            p = BindableProperty::createLineEdit(name, UnitType::Distance, 50, 1.4, 1000, 1);
        } else if (b == QLatin1String("Beam_Smoothing")) {
            p = BindableProperty::createToggleSwitch(name, QStringLiteral("OFF"), QStringLiteral("ON"));
            p->widget()->setToolTip(tr("Turn on/off vocal smoothing"));
        } else { // the four angles
            p = BindableProperty::createLineEdit(name, UnitType::Angle, 50, -kHalfPi, kHalfPi, 1);
        }
        bindProperty(p);
        return p;
    };
    for (const char* base : kBeamProperties)
        add(base);
    // Smoothing starts switched on for each beam.
    property(beamName("Beam_Smoothing", beam))->setBoundValue(true, false);
}

void BeamSpeakerPropertiesControl::addBeamRow(QWidget* frame, int row, const QString& key, QWidget* caption,
                                              QWidget* control, int beam)
{
    auto* layout = qobject_cast<QGridLayout*>(frame->layout());
    CheckAlloc(layout);
    // With both parts present the caption goes in column 0 and the control in column 1; otherwise
    // the single widget spans both columns.
    if (caption != nullptr && control != nullptr) {
        layout->addWidget(caption, row, 0);
        layout->addWidget(control, row, 1);
    } else {
        QWidget* only = caption != nullptr ? caption : control;
        CheckAlloc(only);
        layout->addWidget(only, row, 0, 1, 2);
    }
    // Keyed by name, so adding a key again replaces the earlier entry; secondBeam marks rows that
    // depend on the beam count.
    m_beamRowTable[key] = BeamRowEntry{caption, control, beam == 2};
}

QFrame* BeamSpeakerPropertiesControl::setupBeamProperties(int beam)
{
    // Same check as in bindBeamProperties, done before any widget is built.
    if (beam != 1 && beam != 2)
        wrongBeamCount("setupBeamProperties", 528);

    auto* frame = new QFrame();
    frame->setObjectName(QStringLiteral("beamShapeWidget"));
    frame->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QGridLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);

    auto control = [&](const char* base) {
        BindableProperty* p = property(beamName(base, beam));
        CheckAlloc(p);
        return p->widget();
    };
    // Spacer rows are not entered in m_beamRowTable, so the visibility helpers never hide them.
    auto spacer = [&](int row) { layout->addWidget(addLabel(QStringLiteral(" ")), row, 0); };

    addBeamRow(frame, 0, QStringLiteral("Title%1").arg(beam),
               addLabel(beam == 1 ? QStringLiteral("MAIN") : QStringLiteral("2ND")), nullptr, beam);
    QWidget* autoManual = control("Beam_AutoManual");
    autoManual->setFixedHeight(30);
    addBeamRow(frame, 1, beamName("Beam_AutoManual", beam), nullptr, autoManual, beam);
    QWidget* evenness = control("Beam_EvenessMaxSpl");
    evenness->setFixedHeight(30);
    addBeamRow(frame, 2, beamName("Beam_EvenessMaxSpl", beam), nullptr, evenness, beam);
    addBeamRow(frame, 3, beamName("Beam_Manual", beam), nullptr, control("Beam_Manual"), beam);
    spacer(4);

    struct Row
    {
        int row;
        const char* caption;
        const char* base;
        int width;
    };
    // An empty caption leaves the distance row under its angle row without a caption. Width -1
    // keeps the smoothing switch at its own size.
    const Row rows[] = {
        {5, "Gain:", "Beam_MainGain", 95},
        {7, "Top Throw:", "Beam_TopRearAngle", 85},
        {8, "", "Beam_TopRearDistance", 90},
        {10, "Bottom Throw:", "Beam_BottomFrontAngle", 85},
        {11, "", "Beam_BottomFrontDistance", 90},
        {13, "Steering:", "Beam_SteeringAngle", 85},
        {14, "Spreading:", "Beam_SpreadingAngle", 85},
        {16, "Smoothing:", "Beam_Smoothing", -1},
    };
    for (const Row& r : rows) {
        QWidget* c = control(r.base);
        if (r.width > 0)
            c->setFixedWidth(r.width);
        // The empty caption is not passed to tr, and the label is still created so the row keeps
        // its caption cell.
        addBeamRow(frame, r.row, beamName(r.base, beam), addLabel(*r.caption ? tr(r.caption) : QString()), c, beam);
    }
    spacer(6);
    spacer(9);
    spacer(12);
    spacer(15);
    // The expanding spacer below the last row pushes the rows to the top of the column.
    layout->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 17, 0);
    layout->setColumnMinimumWidth(0, 103);
    layout->setColumnMinimumWidth(1, 103);

    (beam == 1 ? m_beam1Frame : m_beam2Frame) = frame;
    return frame;
}

void BeamSpeakerPropertiesControl::layoutProperties()
{
    auto widgetOf = [this](const char* name) {
        BindableProperty* p = property(QString::fromLatin1(name));
        CheckAlloc(p);
        return p->widget();
    };

    // Position block.
    auto* position = new QWidget();
    auto* positionGrid = new QGridLayout(position);
    positionGrid->setContentsMargins(0, 0, 0, 0);
    positionGrid->addWidget(addLabel(tr("X:"), 15), 0, 0);
    positionGrid->addWidget(widgetOf("Beam_PosX"), 0, 1);
    QLabel* top = addLabel(tr("Z: TOP:"));
    top->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    positionGrid->addWidget(top, 0, 2);
    positionGrid->addWidget(widgetOf("Beam_TopPosition"), 0, 3);
    QLabel* pitch = addLabel(tr("Pitch:"));
    pitch->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    positionGrid->addWidget(pitch, 0, 4);
    positionGrid->addWidget(widgetOf("Beam_PitchPosition"), 0, 5);
    QLabel* centre = addLabel(tr("CTR:"));
    centre->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    positionGrid->addWidget(centre, 1, 2);
    positionGrid->addWidget(widgetOf("Beam_CenterPosition"), 1, 3);
    QLabel* yaw = addLabel(tr("Yaw:"));
    yaw->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    positionGrid->addWidget(yaw, 1, 4);
    positionGrid->addWidget(widgetOf("Beam_YawPosition"), 1, 5);
    positionGrid->addWidget(addLabel(tr("Y:"), 15), 2, 0);
    positionGrid->addWidget(widgetOf("Beam_PosY"), 2, 1);
    QLabel* bottom = addLabel(tr("BTM:"));
    bottom->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    positionGrid->addWidget(bottom, 2, 2);
    positionGrid->addWidget(widgetOf("Beam_BottomPosition"), 2, 3);

    // Configuration block.
    auto* configuration = new QWidget();
    auto* configurationGrid = new QGridLayout(configuration);
    configurationGrid->setContentsMargins(1, 1, 1, 1);
    configurationGrid->addWidget(addLabel(tr("Module(s):")), 0, 0);
    configurationGrid->addWidget(widgetOf("Beam_Modules"), 0, 1);
    configurationGrid->addWidget(addLabel(tr("Delay:")), 0, 5);
    configurationGrid->addWidget(widgetOf("Cluster_Delay"), 0, 6);
    configurationGrid->addWidget(addLabel(tr("Beam(s):")), 1, 0);
    configurationGrid->addWidget(widgetOf("Beam_Beams"), 1, 1);
    configurationGrid->addWidget(addLabel(tr("Gain:")), 1, 5);
    configurationGrid->addWidget(widgetOf("Cluster_Gain"), 1, 6);
    configurationGrid->addWidget(addLabel(QString()), 2, 0);
    configurationGrid->addWidget(addLabel(tr("Comments:")), 3, 0);
    configurationGrid->addWidget(widgetOf("Beam_Comments"), 3, 1, 1, 6);

    // Beams block: the two columns with the divider between them.
    auto* beams = new QWidget();
    auto* beamsGrid = new QGridLayout(beams);
    beamsGrid->setContentsMargins(0, 0, 0, 0);
    // setupBeamProperties fills m_beam1Frame and m_beam2Frame, so the checks below must come after
    // both calls.
    beamsGrid->addWidget(setupBeamProperties(1), 0, 0);
    auto* middle = new QWidget();
    auto* middleGrid = new QGridLayout(middle);
    middleGrid->setContentsMargins(0, 0, 0, 0);
    QLabel* gap = addLabel(QString());
    gap->setFixedHeight(5);
    middleGrid->addWidget(gap, 0, 0, Qt::AlignHCenter);
    // The divider is only shown in dual mode, by updateBeamCountRows.
    m_beamDivider = addFrame(QFrame::VLine);
    middleGrid->addWidget(m_beamDivider, 1, 0, Qt::AlignHCenter);
    beamsGrid->addWidget(middle, 0, 1);
    beamsGrid->setColumnMinimumWidth(1, 20);
    beamsGrid->addWidget(setupBeamProperties(2), 0, 2);

    CheckAlloc(m_beamDivider);
    CheckAlloc(m_beam1Frame);
    CheckAlloc(m_beam2Frame);

    addWidget(addLabel(QString()), 0, 0);
    addWidget(addLabel(tr("ARRAY POSITION")), 1, 0, 1, 4);
    addWidget(addFrame(QFrame::HLine), 2, 0, 1, 4);
    addWidget(position, 3, 0, 1, 4);
    addWidget(addLabel(QString()), 4, 0);
    addWidget(addLabel(tr("ARRAY CONFIGURATION")), 5, 0, 1, 4);
    addWidget(addFrame(QFrame::HLine), 6, 0, 1, 4);
    addWidget(configuration, 7, 0, 1, 4);
    addWidget(addLabel(QString()), 8, 0);
    addWidget(addLabel(tr("BEAM SHAPE")), 9, 0);
    addWidget(widgetOf("Beam_BeamSelection"), 9, 1, 1, 3);
    addWidget(addFrame(QFrame::HLine), 10, 0, 1, 4);
    addWidget(beams, 11, 0, 1, 4);
    addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 12, 0);

    // The initial state is single-beam: the selection toggle, every second-beam row including
    // Title2, and the divider all start hidden.
    widgetOf("Beam_BeamSelection")->hide();
    for (const auto& [key, entry] : m_beamRowTable)
        if (entry.secondBeam)
            setRowVisible(key, false);
    m_beamDivider->hide();
    restyleBeamColumns();
    // These four switches stay hidden in every mode; updateBeamCountRows hides them again after it
    // shows rows.
    for (const char* name : {"Beam_AutoManual1", "Beam_AutoManual2", "Beam_EvenessMaxSpl1", "Beam_EvenessMaxSpl2"})
        widgetOf(name)->hide();
}

void BeamSpeakerPropertiesControl::onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                                          const QVariant& value)
{
    // The base class handles the event first; the calls below only adjust visibility, selection
    // and colours.
    BoundPropertiesGrid::onBoundPropertyChanged(eventType, name, value);
    const bool shape = name == QLatin1String("Beam_Manual1") || name == QLatin1String("Beam_Manual2");
    // Only the first matching branch runs. A focus event on an array-level name reaches
    // selectBeamOf, which ignores it because beamOf returns 0.
    if (eventType == ValueChanged && name == kBeams) {
        updateBeamCountRows(value.toString());
    } else if (eventType == ValueChanged && shape) {
        updateShapeRows(beamOf(name));
    } else if ((eventType == ValueChanged &&
                (name == QLatin1String("Beam_Smoothing1") || name == QLatin1String("Beam_Smoothing2"))) ||
               eventType == FocusGained || (eventType == ItemHighlighted && shape)) {
        selectBeamOf(name);
    }
}

bool BeamSpeakerPropertiesControl::updateBoundPropertyValue(const QString& name, const QVariant& value)
{
    // The base result is returned unchanged; the extra updates below do not affect it.
    const bool taken = BoundPropertiesGrid::updateBoundPropertyValue(name, value);
    if (name == kBeams) {
        updateBeamCountRows(value.toString());
    } else if (name == QLatin1String("Beam_Manual1") || name == QLatin1String("Beam_Manual2")) {
        updateShapeRows(beamOf(name));
    } else if (name == kSelection) {
        // Values pushed from outside set the selection directly, without writing the toggle back
        // as selectBeamOf does.
        m_selectedBeam = value.toBool() ? 2 : 1;
        restyleBeamColumns();
    }
    return taken;
}

void BeamSpeakerPropertiesControl::onThemeChanged(const UiTypes::UiTheme& theme)
{
    // Colours are recomputed from theme() after the base class has handled the change.
    BoundPropertiesGrid::onThemeChanged(theme);
    restyleBeamColumns();
}

void BeamSpeakerPropertiesControl::selectBeamOf(const QString& name)
{
    const int beam = beamOf(name);
    if (beam == 0)
        return;
    m_selectedBeam = beam;
    // The toggle is true for beam 2, the same mapping that updateBoundPropertyValue reads back.
    property(kSelection)->setBoundValue(beam != 1, true);
    restyleBeamColumns();
}

void BeamSpeakerPropertiesControl::restyleBeamColumns()
{
    // Both frames exist only after layoutProperties, so earlier calls change nothing.
    if (m_beam1Frame == nullptr || m_beam2Frame == nullptr)
        return;
    // Any theme other than Day gets the dark colours.
    const bool day = theme() == UiTypes::Day;
    const QString selected = day ? QStringLiteral("#f3f3f3") : QStringLiteral("#242424");
    const QString other = day ? QStringLiteral("#F8F8F8") : QStringLiteral("#141414");
    auto style = [](const QString& colour) {
        return buildStyleSheet(QStringLiteral("QWidget"), {{QStringLiteral("background-color"), colour}});
    };
    if (m_dualBeams) {
        m_beam1Frame->setStyleSheet(style(m_selectedBeam == 1 ? selected : other));
        m_beam2Frame->setStyleSheet(style(m_selectedBeam == 2 ? selected : other));
    } else {
        m_beam1Frame->setStyleSheet(style(other));
        m_beam2Frame->setStyleSheet(style(other));
    }
}

void BeamSpeakerPropertiesControl::setRowVisible(const QString& key, bool visible)
{
    const auto it = m_beamRowTable.find(key);
    // Keys not in the table, such as array-level names, are ignored.
    if (it == m_beamRowTable.end())
        return;
    if (it->second.caption != nullptr)
        it->second.caption->setVisible(visible);
    if (it->second.control != nullptr)
        it->second.control->setVisible(visible);
}

void BeamSpeakerPropertiesControl::updateBeamCountRows(const QString& text)
{
    // The same text again changes nothing, so visibility is only reset when the beam count
    // actually changes.
    if (text == m_beamCountText)
        return;
    m_beamCountText = text;
    // Any text other than the dual option, including an empty one, counts as single.
    m_dualBeams = text == dualText();
    for (const auto& [key, entry] : m_beamRowTable)
        if (entry.secondBeam)
            setRowVisible(key, m_dualBeams);
    if (m_beamDivider != nullptr)
        m_beamDivider->setVisible(m_dualBeams);
    // Showing the beam-2 rows also shows AutoManual2 and EvenessMaxSpl2, so all four switches are
    // hidden again.
    for (const char* name : {"Beam_AutoManual1", "Beam_AutoManual2", "Beam_EvenessMaxSpl1", "Beam_EvenessMaxSpl2"})
        if (BindableProperty* p = property(QString::fromLatin1(name)))
            p->widget()->hide();
}

void BeamSpeakerPropertiesControl::updateShapeRows(int beam)
{
    if (beam != 1 && beam != 2)
        return;
    const QString shape = property(beamName("Beam_Manual", beam))->value().toString();
    // In single mode the beam-2 rows stay hidden whatever its shape is.
    if (beam == 2 && property(kBeams)->value().toString() != dualText())
        return;

    bool steering = false, spreading = false, smoothing = false;
    // The shape is matched against translated text: Steer / Spread shows all three rows, Flat
    // Floor hides spreading, and Raked Floor hides all three.
    if (shape == tr("Steer / Spread")) {
        steering = spreading = smoothing = true;
    } else if (shape == tr("Flat Floor")) {
        steering = smoothing = true;
    } else if (shape != tr("Raked Floor")) {
        // An unknown shape text leaves the current row visibility as it is.
        return;
    }
    setRowVisible(beamName("Beam_SteeringAngle", beam), steering);
    setRowVisible(beamName("Beam_SpreadingAngle", beam), spreading);
    setRowVisible(beamName("Beam_Smoothing", beam), smoothing);
}

} // namespace quanvel
