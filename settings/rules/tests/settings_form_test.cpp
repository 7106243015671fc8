#include "settings/rules/settings_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace settings {
namespace {

orsel::AreaEntry Entry(uint8_t areaType, uint64_t sectors) {
  orsel::AreaEntry entry;
  entry.SetAreaType(areaType);
  entry.SetSectorCount(sectors);
  return entry;
}

orsel::AreaTable TableOf(std::initializer_list<orsel::AreaEntry> entries) {
  orsel::AreaTable table;
  table.SetTotalSectors(7864320);
  table.SetDataLength(static_cast<uint16_t>(10 + 20 * entries.size()));
  std::size_t i = 0;
  for (const orsel::AreaEntry& entry : entries) table.SetEntry(i++, entry);
  return table;
}

orsel::AreaTable UnconfiguredTable() {
  return TableOf({Entry(0x00, orsel::AreaEntry::kUnallocated)});
}

orsel::AreaTable PlannedTable() {
  orsel::AreaTable table = UnconfiguredTable();
  table.WritePlannedLayout();
  return table;
}

orsel::AreaTable ConfiguredTable() {
  return TableOf({Entry(orsel::AreaEntry::kNormalArea, 1), Entry(orsel::AreaEntry::kProtectedArea, 1)});
}

orsel::DeviceStatus StatusOf(uint8_t lockByte) {
  orsel::DeviceStatus status;
  status.SetLockByte(lockByte);
  return status;
}

// Start-up on an unconfigured drive, then the planning and its refresh, as
// the dialog runs them.
void PlanOnUnconfiguredDrive(SettingsForm& form) {
  form.TakeAreaTable(UnconfiguredTable());
  form.TakeListedAreas(true);
  form.AreasPlanned(PlannedTable());
  form.TakeListedAreas(true);
}

// The form as the dialog drives it when start-up shows a drive period: the
// period goes in, then the edit's text set from it raises its change notice.
SettingsForm ShowingDrivePeriod(uint32_t seconds) {
  SettingsForm form;
  const std::optional<ShownPeriod> shown = form.TakeDrivePeriod(seconds);
  if (shown) {
    const std::string digits = std::to_string(shown->value);
    form.PeriodTextChanged(std::u16string(digits.begin(), digits.end()), shown->unit, false);
  }
  return form;
}

TEST(SettingsFormTest, ChangedPeriodKeepsTheDrivesOwnUntilTheUserTouchesTheControls) {
  struct Case {
    const char* name;
    uint32_t drivePeriod;
    std::function<void(SettingsForm&)> user;
    bool boxTicked;
    uint32_t written;
  };
  const Case cases[] = {
      {.name = "untouched days",
       .drivePeriod = 90000,
       .user = [](SettingsForm&) {},
       .boxTicked = true,
       .written = 90000},
      {.name = "untouched minutes",
       .drivePeriod = 100,
       .user = [](SettingsForm&) {},
       .boxTicked = true,
       .written = 100},
      {.name = "the shown value typed again",
       .drivePeriod = 90000,
       .user = [](SettingsForm& f) { f.PeriodTextChanged(u"1", EraseUnit::kDays, true); },
       .boxTicked = true,
       .written = 86400},
      {.name = "minutes chosen, then typed",
       .drivePeriod = 90000,
       .user =
           [](SettingsForm& f) {
             f.UnitChosen(EraseUnit::kMinutes);
             f.PeriodTextChanged(u"5", EraseUnit::kMinutes, true);
           },
       .boxTicked = true,
       .written = 300},
      {.name = "box unticked",
       .drivePeriod = 90000,
       .user = [](SettingsForm& f) { f.EraseBoxClicked(); },
       .boxTicked = false,
       .written = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsForm form = ShowingDrivePeriod(c.drivePeriod);
    c.user(form);
    EXPECT_EQ(form.ChangedErasePeriod(c.boxTicked), c.written);
    EXPECT_TRUE(form.OkAllowed(c.boxTicked)) << "a valid change of the period";
  }
}

TEST(SettingsFormTest, ChoosingAUnitClearsTheOtherOnlyAndTextGoesToTheTickedUnit) {
  SettingsForm form;
  form.PeriodTextChanged(u"12", EraseUnit::kDays, true);
  form.UnitChosen(EraseUnit::kMinutes);
  EXPECT_EQ(form.InitialErasePeriod(true), 0u) << "the days are gone";
  form.PeriodTextChanged(u"45", EraseUnit::kMinutes, true);
  EXPECT_EQ(form.InitialErasePeriod(true), 45u * 60);
  EXPECT_EQ(form.InitialErasePeriod(false), 0u) << "an unticked box writes no period";
  form.UnitChosen(EraseUnit::kDays);
  form.PeriodTextChanged(u"2", EraseUnit::kDays, true);
  EXPECT_EQ(form.InitialErasePeriod(true), 2u * 86400);
}

// Minutes typed before planning, then the planning refresh shows the drive's
// period in days: the minutes go, so that what is written is what is shown,
// once the user has typed in the shown unit, as when left untouched.
TEST(SettingsFormTest, APeriodShownInOneUnitClearsTheOther) {
  SettingsForm form;
  form.PeriodTextChanged(u"5", EraseUnit::kMinutes, true);
  ASSERT_TRUE(form.TakeDrivePeriod(30 * 86400));
  form.PeriodTextChanged(u"30", EraseUnit::kDays, false);  // the edit's text set from it
  EXPECT_EQ(form.InitialErasePeriod(true), 30u * 86400) << "untouched";
  form.PeriodTextChanged(u"2", EraseUnit::kDays, true);
  EXPECT_EQ(form.InitialErasePeriod(true), 2u * 86400) << "typed in the days shown";
  EXPECT_EQ(form.ChangedErasePeriod(true), 2u * 86400);

  SettingsForm minutes;
  minutes.PeriodTextChanged(u"9", EraseUnit::kDays, true);
  ASSERT_TRUE(minutes.TakeDrivePeriod(300));
  minutes.PeriodTextChanged(u"7", EraseUnit::kMinutes, true);
  EXPECT_EQ(minutes.ChangedErasePeriod(true), 7u * 60) << "the days are gone";
}

// Start-up, or the planning refresh, could not read the drive's period: the
// controls show erasure off, and nothing says what the drive holds.
TEST(SettingsFormTest, AnUnreadPeriodIsNotWrittenWhileTheControlsAreUntouched) {
  SettingsForm form;
  form.DrivePeriodUnread();
  EXPECT_EQ(form.ChangedErasePeriod(false), std::nullopt);
  EXPECT_EQ(form.InitialErasePeriod(false), 0u) << "the initial setup writes the erasure off it shows";

  form.EraseBoxClicked();  // ticked: days, empty
  form.PeriodTextChanged(u"2", EraseUnit::kDays, true);
  EXPECT_EQ(form.ChangedErasePeriod(true), 2u * 86400);
  form.EraseBoxClicked();  // unticked again: the user chose off
  EXPECT_EQ(form.ChangedErasePeriod(false), 0u);

  // A period read before, then a failed read: unknown again.
  SettingsForm reread = ShowingDrivePeriod(90000);
  reread.DrivePeriodUnread();
  EXPECT_EQ(reread.ChangedErasePeriod(false), std::nullopt);
}

TEST(SettingsFormTest, InitialSetupKeepsTheDrivesOwnPeriodWhileUntouched) {
  SettingsForm form = ShowingDrivePeriod(90000);  // shown as 1 day
  EXPECT_EQ(form.InitialErasePeriod(true), 90000u);
  EXPECT_EQ(form.InitialErasePeriod(false), 0u) << "the box decides";
  form.PeriodTextChanged(u"1", EraseUnit::kDays, true);
  EXPECT_EQ(form.InitialErasePeriod(true), 86400u) << "touched: as shown";
  // Shown afresh from the drive: untouched again.
  ASSERT_TRUE(form.TakeDrivePeriod(100));
  EXPECT_EQ(form.InitialErasePeriod(true), 100u);
}

TEST(SettingsFormTest, OkFollowsTheRuleOfTheMode) {
  const auto choosePassword = [](SettingsForm& f) { f.PasswordChosen(orsel::SecretText(u"pw"), 3); };
  const auto changePassword = [](SettingsForm& f) {
    f.PasswordChangeChosen(orsel::SecretText(u"old"), orsel::SecretText(u"new"), 3);
  };
  struct Case {
    const char* name;
    std::function<void(SettingsForm&)> user;
    bool boxTicked;
    bool ok;
  };
  const Case cases[] = {
      {.name = "initial: nothing planned",
       .user =
           [](SettingsForm& f) {
             f.TakeAreaTable(UnconfiguredTable());
             f.TakeListedAreas(true);
           },
       .boxTicked = false,
       .ok = false},
      {.name = "initial: planned, protected area without password",
       .user = PlanOnUnconfiguredDrive,
       .boxTicked = false,
       .ok = false},
      {.name = "initial: planned with password",
       .user =
           [&](SettingsForm& f) {
             PlanOnUnconfiguredDrive(f);
             choosePassword(f);
           },
       .boxTicked = false,
       .ok = true},
      {.name = "initial: planned with password, box ticked without a period",
       .user =
           [&](SettingsForm& f) {
             PlanOnUnconfiguredDrive(f);
             choosePassword(f);
           },
       .boxTicked = true,
       .ok = false},
      {.name = "change: nothing changed", .user = [](SettingsForm&) {}, .boxTicked = false, .ok = false},
      {.name = "change: password only", .user = changePassword, .boxTicked = false, .ok = true},
      {.name = "change: period touched but empty",
       .user =
           [&](SettingsForm& f) {
             f.EraseBoxClicked();
             changePassword(f);
           },
       .boxTicked = true,
       .ok = false},
      {.name = "change: 9999 days",
       .user = [](SettingsForm& f) { f.PeriodTextChanged(u"9999", EraseUnit::kDays, true); },
       .boxTicked = true,
       .ok = true},
      {.name = "change: 1000 minutes",
       .user = [](SettingsForm& f) { f.PeriodTextChanged(u"1000", EraseUnit::kMinutes, true); },
       .boxTicked = true,
       .ok = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsForm form;
    c.user(form);
    EXPECT_EQ(form.OkAllowed(c.boxTicked), c.ok);
  }
}

// The mode is the table start-up read; planning fills the table, not the mode.
TEST(SettingsFormTest, TheModeComesFromTheTableReadAndPlanningKeepsIt) {
  struct Case {
    const char* name;
    orsel::AreaTable read;
    bool plan;
    bool initialMode;
  };
  const Case cases[] = {
      {.name = "unconfigured", .read = UnconfiguredTable(), .plan = false, .initialMode = true},
      {.name = "unconfigured, planned", .read = UnconfiguredTable(), .plan = true, .initialMode = true},
      {.name = "configured", .read = ConfiguredTable(), .plan = false, .initialMode = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsForm form;
    form.TakeAreaTable(c.read);
    if (c.plan) form.AreasPlanned(PlannedTable());
    EXPECT_EQ(form.InitialMode(), c.initialMode);
    EXPECT_EQ(form.Planned(), c.plan);
    EXPECT_EQ(form.Areas().Bytes(), (c.plan ? PlannedTable() : c.read).Bytes());
  }
}

TEST(SettingsFormTest, ListedProtectedAreasAreRememberedForGood) {
  SettingsForm form;
  form.TakeAreaTable(
      TableOf({Entry(0x00, 2048), Entry(orsel::AreaEntry::kProtectedArea, orsel::AreaEntry::kUnallocated)}));
  form.TakeListedAreas(false);
  EXPECT_TRUE(form.HasProtectedArea()) << "an unallocated entry counts by its type";
  EXPECT_FALSE(form.DeviceHasProtectedArea()) << "not the drive's own state";
  form.TakeListedAreas(true);
  EXPECT_TRUE(form.DeviceHasProtectedArea());

  form.AreasPlanned(TableOf({Entry(0x00, 2048)}));
  form.TakeListedAreas(true);
  EXPECT_TRUE(form.HasProtectedArea()) << "never cleared";
  EXPECT_TRUE(form.DeviceHasProtectedArea()) << "never cleared";

  orsel::AreaTable table = TableOf({Entry(0x00, 2048)});
  table.SetEntry(1, Entry(orsel::AreaEntry::kProtectedArea, 2048));  // beyond dataLength
  SettingsForm unlisted;
  unlisted.TakeAreaTable(table);
  unlisted.TakeListedAreas(true);
  EXPECT_FALSE(unlisted.HasProtectedArea());
  EXPECT_FALSE(unlisted.DeviceHasProtectedArea());
}

// The level-2 bit is the drive's, brought by a listed protected area on a
// drive not lost.
TEST(SettingsFormTest, PasswordAndPeriodServeOnlyADriveWithAProtectedAreaNotLost) {
  const struct {
    orsel::AreaTable table;
    uint8_t lockByte;
    bool available;
    bool level2;
  } cases[] = {
      {ConfiguredTable(), 0x04, true, false},
      {ConfiguredTable(), 0x44, true, true},
      {TableOf({Entry(orsel::AreaEntry::kProtectedArea, orsel::AreaEntry::kUnallocated)}), 0x00, true, false},
      {ConfiguredTable(), 0x05, false, false},
      {ConfiguredTable(), 0x45, false, false},
      {TableOf({Entry(orsel::AreaEntry::kNormalArea, 1)}), 0x04, false, false},
      {TableOf({Entry(orsel::AreaEntry::kNormalArea, 1)}), 0x44, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "lock byte " << int{c.lockByte});
    SettingsForm form;
    form.TakeDrive(1, StatusOf(c.lockByte));
    form.TakeAreaTable(c.table);
    form.TakeListedAreas(false);
    EXPECT_FALSE(form.Level2PasswordSet()) << "only with the drive's own state";
    form.TakeListedAreas(true);
    EXPECT_EQ(form.PasswordAndEraseAvailable(), c.available);
    EXPECT_EQ(form.Level2PasswordSet(), c.level2);
  }
}

TEST(SettingsFormTest, ChosenPasswordsAreHeldForOkAndTheNextDialog) {
  SettingsForm set;
  set.PasswordChosen(orsel::SecretText(u"secret"), 3);
  EXPECT_TRUE(set.PasswordChanged());
  EXPECT_EQ(set.Password().View(), u"secret");
  EXPECT_TRUE(set.CurrentPassword().IsEmpty());
  EXPECT_EQ(set.RetryLimit(), 3);

  SettingsForm change;
  change.PasswordChangeChosen(orsel::SecretText(u"old"), orsel::SecretText(u"new"), 9);
  change.PasswordChangeChosen(orsel::SecretText(u"old2"), orsel::SecretText(u"new2"), 12);
  EXPECT_TRUE(change.PasswordChanged());
  EXPECT_EQ(change.CurrentPassword().View(), u"old2");
  EXPECT_EQ(change.Password().View(), u"new2");
  EXPECT_EQ(change.RetryLimit(), 12);
}

// A password chosen for a layout that turns out to have no protected area
// goes with the period, and OK has no password change to write.
TEST(SettingsFormTest, UnavailableEraseControlsDropPasswordAndPeriod) {
  const std::function<void(SettingsForm&)> choices[] = {
      [](SettingsForm& f) { f.PasswordChosen(orsel::SecretText(u"secret"), 3); },
      [](SettingsForm& f) {
        f.PasswordChangeChosen(orsel::SecretText(u"old"), orsel::SecretText(u"secret"), 3);
      },
  };
  for (const auto& choose : choices) {
    SettingsForm form;
    form.PeriodTextChanged(u"3", EraseUnit::kDays, true);
    form.PeriodTextChanged(u"4", EraseUnit::kMinutes, true);
    choose(form);
    form.MakeEraseUnavailable();
    EXPECT_TRUE(form.Password().IsEmpty());
    EXPECT_TRUE(form.CurrentPassword().IsEmpty());
    EXPECT_FALSE(form.PasswordChanged());
    EXPECT_EQ(form.InitialErasePeriod(true), 0u);
  }
}

// Setting the clock repairs it once any tick saw it invalid.
TEST(SettingsFormTest, AnInvalidClockSeenByATickStaysSeen) {
  struct Case {
    std::vector<bool> ticks;
    bool invalid;
  };
  const Case cases[] = {
      {.ticks = {}, .invalid = false},
      {.ticks = {false, false}, .invalid = false},
      {.ticks = {true}, .invalid = true},
      {.ticks = {true, false, false}, .invalid = true},
      {.ticks = {false, true, false}, .invalid = true},
  };
  for (const Case& c : cases) {
    SettingsForm form;
    for (bool invalid : c.ticks) form.ClockTickSaw(invalid);
    EXPECT_EQ(form.ClockInvalid(), c.invalid) << ::testing::PrintToString(c.ticks);
  }
}

}  // namespace
}  // namespace settings
