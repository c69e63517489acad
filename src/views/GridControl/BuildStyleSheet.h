#pragma once

#include <QMap>
#include <QString>

namespace quanvel {

// Ordered style-sheet properties: name to value, kept in ascending name order.
using StyleSheetProperties = QMap<QString, QString>;

// One style-sheet rule, "selector { name: value; ... }", with the properties in
// ascending order of their names whatever order they were inserted in, so that
// equal rules are always equal texts. An empty selector gives the bare
// declarations "name: value; ...".
QString buildStyleSheet(const QString& selector, const StyleSheetProperties& properties);

} // namespace quanvel
