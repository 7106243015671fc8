// Dialog layouts as data: controls by resource number, positions in dialog
// units, so each dialog file states its layout the way its resource reads.
#pragma once

#include <vector>

#include "text/source_text.h"

namespace ui {

enum class ControlKind {
  kStaticText,
  kPushButton,
  kDefaultButton,
  kCheckBox,
  kRadioButton,
  kEdit,
  kReportList,
  kIcon
};

enum ControlStyle : unsigned {
  kNoStyle = 0,
  kTabStop = 1u << 0,
  kPassword = 1u << 1,    // edit shows mask characters only
  kDigitsOnly = 1u << 2,  // edit accepts only digits from the keyboard
  kGroupStart = 1u << 3,  // first radio button of a group
  kBorder = 1u << 4,
};

// Control number for controls that the program never addresses.
inline constexpr int kUnnumbered = 0;

struct ControlTemplate {
  int id;
  ControlKind kind;
  orsel::SourceText text;  // shown translated
  int x, y, width, height;
  unsigned style = kNoStyle;
};

struct DialogTemplate {
  orsel::SourceText caption;  // shown translated
  int width, height;          // dialog units
  int pointSize;
  std::vector<ControlTemplate> controls;  // template order is tab order
};

}  // namespace ui
