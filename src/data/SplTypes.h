#pragma once

#include <QMetaType>
#include <QVariant>

namespace quanvel {

namespace SplTypes {
// The band set an SPL map shows; the values are the engine's band resolution
// codes and are stored in project files.
enum Mode : int { Octave = 1, ThirdOctave = 3, AllBands = -1, VocalBands = -2 };

// The type id of Mode in a QVariant. Registered on the first call under its
// qualified name, which every sender and receiver of mode values shares, so
// that a value sent by the SPL panel is recognised by the map adapter.
int ModeTypeId();

// The mode a QVariant holds: its own value when it holds a Mode, else its
// integer conversion, else 0.
Mode ModeFromVariant(const QVariant& value);
} // namespace SplTypes

} // namespace quanvel

Q_DECLARE_METATYPE(quanvel::SplTypes::Mode)
