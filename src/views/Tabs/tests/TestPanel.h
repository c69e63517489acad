/*
 * A small BoundPropertiesGrid with a name field and a listener-height field, created and laid out
 * in its constructor. It records every setPropertiesEnabled call, with its enabled and reset
 * flags, before passing it on to the base grid, so tests can check how the panel was switched on,
 * off or reset.
 */
#pragma once

// A property panel with a name field and a listener-height field, standing in
// for a tab's panel in entity-list and adapter tests.

#include "src/views/GridControl/BindableProperty.h"
#include "src/views/GridControl/BoundPropertiesGrid.h"
#include "src/views/GridControl/UnitType.h"

#include <QString>

#include <vector>

namespace quanvel::test {

class TestPanel : public BoundPropertiesGrid
{
public:
    TestPanel() : BoundPropertiesGrid(QStringLiteral("TestPanel"))
    {
        // Properties are created first because layoutProperties looks them up by name.
        createProperties();
        layoutProperties();
    }

    void createProperties() override
    {
        bindProperty(BindableProperty::createLineEdit(QStringLiteral("Entity_Name"), UnitType::Text, 50, 0, 1, 0));
        bindProperty(BindableProperty::createLineEdit(QStringLiteral("Quad_ListenerHeight"), UnitType::Unitless, 10,
                                                      0, 100, 2));
    }
    void layoutProperties() override
    {
        addWidget(property(QStringLiteral("Entity_Name"))->widget(), 0, 0);
        addWidget(property(QStringLiteral("Quad_ListenerHeight"))->widget(), 1, 0);
    }

    void setPropertiesEnabled(bool enabled, bool resetValue) override
    {
        enabledCalls.push_back({enabled, resetValue});
        BoundPropertiesGrid::setPropertiesEnabled(enabled, resetValue);
    }

    struct EnabledCall
    {
        bool enabled;
        bool reset;
    };
    // Appended in call order and never cleared by the panel, so tests clear it or index from the
    // start.
    std::vector<EnabledCall> enabledCalls;
};

} // namespace quanvel::test
