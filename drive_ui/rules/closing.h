// Whether a program's dialog ends once a drive sequence's notice is gone. It
// is the dialogs' business alone: each sequence's rules answer it from the
// outcome beside the sequence, and the terminal program never asks.
#pragma once

namespace drive_ui {

enum class Closing { kStaysOpen, kCloses };

}  // namespace drive_ui
