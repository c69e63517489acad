#include "src/views/GridControl/BuildStyleSheet.h"

namespace quanvel {

QString buildStyleSheet(const QString& selector, const StyleSheetProperties& properties)
{
    QString sheet;
    if (!selector.isEmpty())
        sheet = selector + QStringLiteral(" { ");
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        sheet += it.key() + QStringLiteral(": ") + it.value() + QStringLiteral("; ");
    // The blank after the last ";" (or after "{" when there is nothing inside).
    if (!sheet.isEmpty())
        sheet.chop(1);
    if (!selector.isEmpty())
        sheet += QStringLiteral(" }");
    return sheet;
}

} // namespace quanvel
