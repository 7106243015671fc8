// The area layout, free of any window: planning the two equal areas of an
// unconfigured drive in a copy of its table, and resetting a drive to the
// unconfigured state with the fallback for a drive that refuses the reset.
// The questions are put through the front end's AskUser.
#pragma once

#include "device/area_table.h"
#include "device/device_link.h"
#include "device/sequence_outcome.h"
#include "drive_ui/rules/closing.h"
#include "text/translation.h"

namespace settings {

inline constexpr orsel::SourceText kResetQuestionText = TR_NOOP("領域設定を初期化しても良いですか？");

// Asks whether to plan the two areas, with their size; on Yes writes the
// layout into `table` (only this copy changes) and answers true; anything
// but Yes plans nothing.
bool PlanTwoAreas(orsel::AreaTable& table, const orsel::AskUser& ask);

// Asks first; No, or no one to ask, calls nothing. A drive listing a
// protected area must be unlocked (or need no password, or be lost), or
// nothing is written. The periods go off before the first reset attempt (not
// on a lost drive); a SECURITY ERROR refusal then logs an unlocked drive out
// and clears the encryption information before a second attempt. A
// successful reset reconnects the drive.
orsel::SequenceOutcome ResetAreas(const orsel::DeviceLink& device, bool deviceHasProtectedArea,
                                  const orsel::AskUser& ask);
// A reset, or a drive whose lock state forbids it, closes the dialog; a
// failure, a No or no one to ask keeps it open.
drive_ui::Closing ClosingAfterAreaReset(const orsel::SequenceOutcome& outcome);

}  // namespace settings
