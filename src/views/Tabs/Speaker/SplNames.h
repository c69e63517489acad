#pragma once

// The names the SPL display settings show for band modes and map resolutions,
// and the band labels of each mode, translated to and from the codes, metres
// and hertz the SPL maps work with.

#include <QString>
#include <QStringList>

namespace quanvel {

// "Octave", "1/3 Octave", "All Bands", "Vocal Bands", in that order.
QStringList SplModeNameList();
// The mode code of a name compared without case; 0 when none has it.
int SplModeFromName(const QString& name);
// The name of one of the four mode codes (1, 3, -1, -2); empty for any other.
QString SplModeName(int mode);

// "High", "Medium", "Low": resolution codes 0, 1 and 2.
QStringList SplResolutionNameList();
// The code of a name compared without case; 3 when none has it.
int SplResolutionFromName(const QString& name);
// "Medium" for a code not in the table.
QString SplResolutionName(int code);
// 0.5, 1.0 or 2.0 metres; 0.0 for any other code.
double SplResolutionMetres(int code);
// The code of exactly 0.5, 1.0 or 2.0 metres; 3 for anything else.
int SplResolutionFromMetres(double metres);

// The labels of the mode's bands in band order; empty for a mode without bands.
QStringList SplFrequencyLabels(int mode);
// The nominal centre (Hz) of the band with exactly that label; 0 when none.
double SplFrequencyForLabel(int mode, const QString& label);
// The label of the band whose nominal centre is the frequency, else the nearest
// one (the first of two equally near); empty when no band is nearer than the
// highest centre of the set is to zero, or the mode has no bands.
QString SplLabelForFrequency(int mode, double hertz);

} // namespace quanvel
