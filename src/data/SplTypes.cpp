/*
 * Registers the SPL mode type once and reads a mode out of a QVariant.
 */
#include "src/data/SplTypes.h"

namespace quanvel::SplTypes {

int ModeTypeId()
{
    static const int id = qRegisterMetaType<Mode>("quanvel::SplTypes::Mode");
    return id;
}

Mode ModeFromVariant(const QVariant& value)
{
    if (value.userType() == ModeTypeId())
        return value.value<Mode>();
    bool ok = false;
    const int code = value.toInt(&ok);
    // A variant holding the integer 3 gives ThirdOctave, while text such as "x" gives 0, which is
    // none of the listed modes.
    return ok ? Mode(code) : Mode(0);
}

} // namespace quanvel::SplTypes
