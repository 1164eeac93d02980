#pragma once
// Forward declarations of the controls, for headers that only hold pointers to them.

namespace ctb::ui {
class Button;
class CheckBox;
class ComboBox;
class CurrencyEdit;
class DateEdit;
class DbGrid;
class Edit;
class MaskEdit;
class RadioGroup;
class SpinEdit;
class StatusBar;
}  // namespace ctb::ui
