// The About box layout both programs share; only its texts differ.
#pragma once

#include <string>

#include "ui/dialog_template.h"

namespace ui {

inline constexpr int kAboutIconControl = 3;

// `caption` such as "バージョン情報 Auth", `versionText` such as "Auth Version 1.0".
inline DialogTemplate AboutTemplate(const std::string& caption, const std::string& versionText) {
  return DialogTemplate{caption,
                        235,
                        55,
                        9,
                        {
                            {kAboutIconControl, ControlKind::Icon, "", 11, 17, 20, 20},
                            {kUnnumbered, ControlKind::StaticText, versionText, 40, 10, 119, 8},
                            {1, ControlKind::DefaultButton, "OK", 178, 7, 50, 16, kTabStop},
                        }};
}

}  // namespace ui
