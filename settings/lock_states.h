// The refusal Settings shows for a drive that is not unlocked.
#pragma once

namespace settings {

inline constexpr const char* kNotUnlockedText = "Orselがアンロック状態ではありません。";

}  // namespace settings
