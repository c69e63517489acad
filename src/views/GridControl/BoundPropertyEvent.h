#pragma once

namespace quanvel {

// What a control reports to its panel. Stored and compared as a plain integer.
enum BoundPropertyEvent : int {
    ValueChanged = 0,    // the user committed a value; carries the bound value in model units
    FocusGained = 1,     // carries an invalid variant
    FocusLost = 2,       // carries an invalid variant
    ItemHighlighted = 3, // a combo-box row highlighted in the open list; carries the row index
};

} // namespace quanvel
