#pragma once

namespace quanvel {

// The kinds of control a bindable property can own; controls report their kind
// as the plain integer. Any other value (7 included) builds a toggle switch.
enum class BindablePropertyType : int {
    ColorPicker = 0,
    Icon = 1,
    Tab = 2,
    ComboBox = 3,
    LineEdit = 4,
    MultiLineEdit = 5,
    ToggleSwitch = 6,
    Slider = 8,
};

} // namespace quanvel
