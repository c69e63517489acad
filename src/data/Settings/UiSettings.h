#pragma once

#include "src/data/UiTypes.h"

#include <QObject>

#include <memory>

namespace quanvel {

// Tool-bar position and colour theme. Each effective change emits its own
// signal, then settingsChanged, upon which the settings are saved.
class UiSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quanvel::UiTypes::ToolbarPosition toolbarPosition READ getToolbarPosition
                   WRITE setToolbarPosition NOTIFY toolbarPositionChanged)
    Q_PROPERTY(quanvel::UiTypes::UiTheme theme READ getTheme WRITE setTheme NOTIFY themeChanged)

public:
    UiSettings();
    ~UiSettings() override;

signals:
    void toolbarPositionChanged();
    void themeChanged();
    void settingsChanged();

public slots:
    UiTypes::ToolbarPosition getToolbarPosition() const;
    void setToolbarPosition(UiTypes::ToolbarPosition position);
    UiTypes::UiTheme getTheme() const;
    void setTheme(UiTypes::UiTheme theme);

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

} // namespace quanvel
