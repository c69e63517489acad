#pragma once

#include "src/views/GridControl/BoundPropertiesGrid.h"

#include <QList>
#include <QPointer>

class QFrame;
class QWidget;

namespace quanvel {

// The strip across the top of the main window: the main-menu button and the
// three page buttons VENUE, SPEAKERS / ANALYSIS and REPORT, which behave as
// one exclusive group. Only value changes leave the strip, to the main window
// (its external listener); focus and highlight events stay inside. The main
// window passes theme changes on: the strip does not register itself.
class TabToolBarWidget : public BoundPropertiesGrid
{
public:
    explicit TabToolBarWidget(QWidget* parent = nullptr);
    ~TabToolBarWidget() override;

    void onBoundPropertyChanged(BoundPropertyEvent eventType, const QString& name,
                                const QVariant& value) override;
    void createProperties() override;
    void layoutProperties() override;

    // Shows a page as current without raising any event; a false value leaves
    // no page button checked.
    bool updateBoundPropertyValue(const QString& name, const QVariant& value) override;
    void onThemeChanged(const UiTypes::UiTheme& theme) override;

private:
    // Checks the page button of that name and unchecks the other two, quietly;
    // any other name changes nothing.
    void checkExclusively(const QString& name);

    // The two vertical lines between the page buttons; the panel owns them.
    QList<QPointer<QFrame>> m_separators;
};

} // namespace quanvel
