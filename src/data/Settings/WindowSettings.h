/*
 * A plain copyable record of one window's placement, keyed by its object name. The setters accept
 * any value, and a default-made record, with an empty name, is the entry AppSettings returns for a
 * name it has not stored.
 */
#pragma once

#include <QString>

namespace quanvel {

// Where a top-level window was shown, keyed by its toolkit object name.
class WindowSettings
{
public:
    virtual ~WindowSettings() = default;

    QString getObjectName() const { return m_objName; }
    int getScreenNumber() const { return m_screenNumber; }
    QString getScreenConfig() const { return m_screenConfig; }
    int getXPosition() const { return m_x; }
    int getYPosition() const { return m_y; }
    bool isMaximized() const { return m_maximized; }

    void setObjectName(const QString& name) { m_objName = name; }
    void setScreenNumber(int number) { m_screenNumber = number; }
    void setScreenConfig(const QString& config) { m_screenConfig = config; }
    void setXPosition(int x) { m_x = x; }
    void setYPosition(int y) { m_y = y; }
    void setMaximized(bool maximized) { m_maximized = maximized; }

private:
    QString m_objName = QStringLiteral("");
    int m_screenNumber = 0;
    QString m_screenConfig = QStringLiteral("");
    // A default record has both coordinates at -1 on screen 0.
    int m_x = -1;
    int m_y = -1;
    // The default is true, so the default entry returned for an unstored name is maximized.
    bool m_maximized = true;
};

} // namespace quanvel
