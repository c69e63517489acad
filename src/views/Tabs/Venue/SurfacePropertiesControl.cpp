/*
 * Builds the surface panel's fields, lays them out on a seven-column grid and decides when the
 * twelve corner fields may be edited. createProperties binds every field by name and collects the
 * corner fields in P1X…P4Z order; layoutProperties then looks up those bound widgets to place
 * them, so it must run second, as the constructor does. Whenever a rotation is typed, pushed, or
 * the panel is enabled again, applyCornerRule enables the corner fields only if the panel is
 * enabled and the rotation is a whole number of quarter turns. m_panelEnabled is the state these
 * three paths share.
 */
#include "src/views/Tabs/Venue/SurfacePropertiesControl.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/views/GridControl/BindableProperty.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSpacerItem>

#include <cmath>
#include <exception>

namespace quanvel {

namespace {

constexpr const char* kSource = "src/views/Tabs/Venue/SurfacePropertiesControl";
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kQuarterTurnTolerance = 0.00001;
// Grid columns: caption in 0, fields in 1, 3 and 5, gap labels in 2 and 4; rows that span the grid
// use all seven.
constexpr int kColumns = 7;
constexpr int kCaptionWidth = 80;
constexpr int kGapWidth = 10;

const QString kRotation = QStringLiteral("Quad_Rotation");
const QString kListenerHeight = QStringLiteral("Quad_ListenerHeight");
const QString kListenerHeightEnabled = QStringLiteral("Quad_ListenerHeightEnabled");

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

QString cornerName(int corner, int axis)
{
    // Axis must be 0, 1 or 2, since it indexes the text "XYZ"; e.g. corner 2, axis 1 gives
    // Quad_P2Y.
    return QStringLiteral("Quad_P%1%2").arg(corner).arg(QLatin1Char("XYZ"[axis]));
}

// Limits of a length field in metres.
void limitsOf(const QString& property, double* minimum, double* maximum)
{
    // Widths and back depth take 0 to 300 m, back height -100 to 100 m, ear height 0 to 10 m; any
    // other name falls to -1000 to 1000 m. That covers P0 and the corner coordinates.
    if (property == QLatin1String("Quad_FrontWidth") || property == QLatin1String("Quad_BackWidth") ||
        property == QLatin1String("Quad_BackDepth")) {
        *minimum = 0;
        *maximum = 300;
    } else if (property == QLatin1String("Quad_BackHeight")) {
        *minimum = -100;
        *maximum = 100;
    } else if (property == kListenerHeight) {
        *minimum = 0;
        *maximum = 10;
    } else {
        *minimum = -1000;
        *maximum = 1000;
    }
}

BindableProperty* distanceField(const QString& property)
{
    double minimum = 0;
    double maximum = 0;
    limitsOf(property, &minimum, &maximum);
    BindableProperty* field = BindableProperty::createLineEdit(property, UnitType::Distance, 50, minimum, maximum, 2);
    CheckAlloc(field);
    return field;
}

} // namespace

SurfacePropertiesControl::SurfacePropertiesControl() : BoundPropertiesGrid(QStringLiteral("SurfacePropertiesControl"))
{
    // The fields must exist before layout looks them up by name; a failure is logged and rethrown,
    // so no half-built panel is returned.
    try {
        createProperties();
        layoutProperties();
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "SurfacePropertiesControl", 62);
        throw;
    }
}

SurfacePropertiesControl::~SurfacePropertiesControl() = default;

bool SurfacePropertiesControl::isQuarterTurn(double rotation)
{
    // fmod keeps the rotation's sign, so abs folds negative turns in, and x near 0 or near π/2
    // both count. E.g. -1.5708 gives x ≈ 0.0000037, true; 1.5707 gives x = 1.5707 and π/2 − x ≈
    // 0.0000963, false.
    const double x = std::abs(std::fmod(rotation, kHalfPi));
    return x < kQuarterTurnTolerance || kHalfPi - x < kQuarterTurnTolerance;
}

void SurfacePropertiesControl::createProperties()
{
    // P0, the front and back dimensions and the ear height, all distance fields with the limits
    // from limitsOf.
    for (const char* fieldName : {"Quad_P0X", "Quad_P0Y", "Quad_P0Z", "Quad_FrontWidth", "Quad_BackWidth",
                                  "Quad_BackDepth", "Quad_BackHeight", "Quad_ListenerHeight"})
        bindProperty(distanceField(latin(fieldName)));

    BindableProperty* toggle =
        BindableProperty::createToggleSwitch(kListenerHeightEnabled, QStringLiteral("OFF"), QStringLiteral("ON"));
    CheckAlloc(toggle);
    bindProperty(toggle);

    // Rotation in radians, held to about one full turn either way.
    BindableProperty* rotation =
        BindableProperty::createLineEdit(kRotation, UnitType::Angle, 50, -6.28319, 6.28319, 2);
    CheckAlloc(rotation);
    bindProperty(rotation);

    // Binds the twelve corner fields corner 1 to 4, X then Y then Z within each corner.
    for (int corner = 1; corner <= 4; ++corner)
        for (int axis = 0; axis < 3; ++axis)
            bindProperty(distanceField(cornerName(corner, axis)));

    // Cleared first so a second call does not append the corners again; the fields are fetched
    // back from the grid by name in the same order they were bound.
    m_cornerPointFields.clear();
    for (int corner = 1; corner <= 4; ++corner)
        for (int axis = 0; axis < 3; ++axis) {
            BindableProperty* field = property(cornerName(corner, axis));
            CheckAlloc(field);
            m_cornerPointFields.push_back(field);
        }
}

void SurfacePropertiesControl::layoutProperties()
{
    // Every layout step places the widget of a field already bound by createProperties, looked up
    // by name.
    auto field = [this](const QString& property) {
        BindableProperty* control = this->property(property);
        CheckAlloc(control);
        QWidget* widget = control->widget();
        CheckAlloc(widget);
        return widget;
    };
    auto lineEdit = [&](const QString& property) {
        QWidget* widget = field(property);
        // Each line edit gets the same fixed 95 × 20 size, so fields in columns 1, 3 and 5 line up
        // under their headers.
        widget->setFixedSize(95, 20);
        return widget;
    };
    // A blank label spanning all seven columns, used as vertical spacing.
    auto emptyRow = [this](int row) { addWidget(addLabel(QString()), row, 0, 1, kColumns); };
    // An empty row, a horizontal line and an empty row.
    auto divider = [&](int row) {
        // Takes rows row to row + 2, which is why each following section starts three rows further
        // on (3 → 6, 10 → 13, 14 → 17, 22 → 25).
        emptyRow(row);
        addWidget(addFrame(QFrame::HLine), row + 1, 0, 1, kColumns);
        emptyRow(row + 2);
    };
    auto headers = [this](int row, const char* first, const char* second, const char* third) {
        addWidget(addLabel(latin(first)), row, 1, 1, 1, Qt::AlignCenter);
        addWidget(addLabel(latin(second)), row, 3, 1, 1, Qt::AlignCenter);
        addWidget(addLabel(latin(third)), row, 5, 1, 1, Qt::AlignCenter);
    };
    // A caption and up to three fields, with the gaps between them.
    auto fieldRow = [&](int row, QLabel* caption, const QStringList& properties) {
        addWidget(caption, row, 0);
        // With three names: field 0 at column 1, a gap at 2 and field 1 at 3, then a gap at 4 and
        // field 2 at 5. A single name fills only column 1.
        for (int i = 0; i < properties.size(); ++i) {
            if (i > 0)
                addWidget(addLabel(QString(), kGapWidth), row, 2 * i);
            addWidget(lineEdit(properties[i]), row, 2 * i + 1);
        }
    };

    emptyRow(0);
    headers(1, "X", "Y", "Z");
    fieldRow(2, addLabel(QStringLiteral("P0:"), kCaptionWidth),
             {QStringLiteral("Quad_P0X"), QStringLiteral("Quad_P0Y"), QStringLiteral("Quad_P0Z")});
    divider(3);
    headers(6, "Width", "Depth", "Height");
    emptyRow(7);
    // The front caption gets no fixed width; column 0 takes the width that the other captions set.
    fieldRow(8, addLabel(QStringLiteral("Front:")), {QStringLiteral("Quad_FrontWidth")});
    fieldRow(9, addLabel(QStringLiteral("Back:"), kCaptionWidth),
             {QStringLiteral("Quad_BackWidth"), QStringLiteral("Quad_BackDepth"), QStringLiteral("Quad_BackHeight")});
    divider(10);
    fieldRow(13, addLabel(QStringLiteral("Rotation:"), kCaptionWidth), {kRotation});
    divider(14);
    headers(17, "X", "Y", "Z");
    // Corners 1 to 4 go to rows 18 to 21, under the X/Y/Z headers of row 17.
    for (int corner = 1; corner <= 4; ++corner)
        fieldRow(17 + corner, addLabel(QStringLiteral("P%1:").arg(corner), kCaptionWidth),
                 {cornerName(corner, 0), cornerName(corner, 1), cornerName(corner, 2)});
    divider(22);
    fieldRow(25, addLabel(QStringLiteral("Ear Height:"), kCaptionWidth), {kListenerHeight});
    // The show/hide switch sits in column 3, beside the ear-height field.
    addWidget(field(kListenerHeightEnabled), 25, 3);
    // An expanding spacer in row 26 takes the spare height, so the rows stay packed at the top.
    addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 26, 0);

    // The line is shown until a surface says otherwise.
    BindableProperty* toggle = property(kListenerHeightEnabled);
    toggle->setBoundValue(true, false);
    toggle->widget()->setToolTip(
        QCoreApplication::translate("quanvel::SurfacePropertiesControl", "Show/hide ear height line"));
}

void SurfacePropertiesControl::onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                                      const QVariant& value)
{
    BoundPropertiesGrid::onBoundPropertyChanged(eventType, name, value);
    // The listener may have refused the rotation and put the surface's own
    // back into the field while it was told: the field decides, not the
    // typed value.
    if (eventType == ValueChanged && name == kRotation)
        applyCornerRule(property(kRotation)->value().toDouble());
}

bool SurfacePropertiesControl::updateBoundPropertyValue(const QString& name, const QVariant& value)
{
    // The rule follows the pushed value whether or not the base accepted it; the base's result is
    // returned unchanged.
    const bool applied = BoundPropertiesGrid::updateBoundPropertyValue(name, value);
    if (name == kRotation)
        applyCornerRule(value.toDouble());
    return applied;
}

void SurfacePropertiesControl::setPropertiesEnabled(bool enabled, bool resetValue)
{
    // Recorded first, so applyCornerRule sees the new state, whether it runs here or on a later
    // rotation. Disabling runs no rule here and leaves the corner fields to the base call.
    m_panelEnabled = enabled;
    BoundPropertiesGrid::setPropertiesEnabled(enabled, resetValue);
    if (enabled)
        applyCornerRule(property(kRotation)->value().toDouble());
}

void SurfacePropertiesControl::applyCornerRule(double rotation)
{
    // With the panel disabled, no rotation enables the corners. With it enabled, a rotation of π
    // makes them editable and 0.5 rad does not.
    const bool editable = m_panelEnabled && isQuarterTurn(rotation);
    for (BindableProperty* field : m_cornerPointFields)
        field->setEnabled(editable, false);
}

} // namespace quanvel
