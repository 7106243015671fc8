/*
 * Puts SettingsForm, the state behind a settings dialog, through the calls that user and drive
 * events make, with no device behind it. Status and area tables are built in memory and handed in
 * before the listing, which draws on both. The tests compare what the controls would show, whether
 * OK is allowed, and two results: ChangedErasePeriod, what a change writes, where none leaves the
 * drive alone, and InitialErasePeriod, what an initial setup writes, where 0 is off. A form that
 * has read no table is in change mode.
 */
#include "settings/rules/settings_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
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
  // The data length decides how many entries count: 10 bytes and 20 for each, so two entries give
  // 50. An entry written beyond it is not listed.
  table.SetDataLength(static_cast<uint16_t>(10 + 20 * entries.size()));
  std::size_t i = 0;
  for (const orsel::AreaEntry& entry : entries) table.SetEntry(i++, entry);
  return table;
}

orsel::AreaTable UnconfiguredTable() {
  return TableOf({Entry(0x00, orsel::AreaEntry::kUnallocated)});
}

// The layout is written over the unconfigured table in place and includes a protected area, so a
// form that lists it asks for a password before OK.
orsel::AreaTable PlannedTable() {
  orsel::AreaTable table = UnconfiguredTable();
  table.WritePlannedLayout();
  return table;
}

// One sector each is enough for change mode and for the protected area to be found.
orsel::AreaTable ConfiguredTable() {
  return TableOf({Entry(orsel::AreaEntry::kNormalArea, 1), Entry(orsel::AreaEntry::kProtectedArea, 1)});
}

// In the cases below 0x00 and 0x04 are drives that can be served, 0x05 is a lost one, and 0x40
// added says that a level-2 password is set.
orsel::DeviceStatus StatusOf(uint8_t lockByte) {
  orsel::DeviceStatus status;
  status.SetLockByte(lockByte);
  return status;
}

// Start-up on an unconfigured drive, then the planning and its refresh, as
// the dialog runs them.
void PlanOnUnconfiguredDrive(SettingsForm& form) {
  form.TakeAreaTable(UnconfiguredTable());
  form.TakeListedAreas(ListedWith::kDeviceState);
  form.AreasPlanned(PlannedTable());
  // The first listing found no protected area; this one picks up the planned one, which password
  // and period depend on. PlannedLayoutListed is left to the tests that need it.
  form.TakeListedAreas(ListedWith::kDeviceState);
}

// A form whose controls show the drive's period, as start-up leaves it.
SettingsForm ShowingDrivePeriod(uint32_t seconds) {
  SettingsForm form;
  form.TakeDrivePeriod(seconds);
  return form;
}

using Steps = std::function<void(SettingsForm&)>;

// The erase controls as the dialog shows them after what the user and the
// drive did, in order.
TEST(SettingsFormTest, EraseHandlersKeepBoxUnitAndTextAsTheControlsShowThem) {
  struct Case {
    const char* name;
    Steps steps;
    bool boxTicked;
    // In these cases none goes with an unticked box; after a planned layout the unit can outlive
    // the tick, as the next test shows.
    std::optional<EraseUnit> unit;
    std::u16string text;
  };
  // Periods from the drive are shown rounded down: 359 / 60 gives 5 minutes. 59941 is one second
  // past 999 minutes (999 * 60 = 59940), too long for the minutes, so it goes to days, where 59941
  // / 86400 gives 0 with the box still ticked.
  const Case cases[] = {
      {.name = "fresh", .steps = [](SettingsForm&) {}, .boxTicked = false, .unit = std::nullopt, .text = u""},
      {.name = "box clicked: days, empty",
       .steps = [](SettingsForm& f) { f.EraseBoxClicked(); },
       .boxTicked = true,
       .unit = EraseUnit::kDays,
       .text = u""},
      {.name = "box clicked twice: off",
       .steps =
           [](SettingsForm& f) {
             f.EraseBoxClicked();
             f.PeriodTyped(u"12");
             // Unticking drops the typed text and the unit, so a later tick starts from empty days
             // again and the 12 does not come back.
             f.EraseBoxClicked();
           },
       .boxTicked = false,
       .unit = std::nullopt,
       .text = u""},
      {.name = "typed",
       .steps =
           [](SettingsForm& f) {
             f.EraseBoxClicked();
             f.PeriodTyped(u"12");
           },
       .boxTicked = true,
       .unit = EraseUnit::kDays,
       .text = u"12"},
      {.name = "the ticked unit chosen again empties the text",
       .steps =
           [](SettingsForm& f) {
             f.EraseBoxClicked();
             f.PeriodTyped(u"12");
             f.UnitChosen(EraseUnit::kDays);
           },
       .boxTicked = true,
       .unit = EraseUnit::kDays,
       .text = u""},
      {.name = "drive period in minutes",
       .steps = [](SettingsForm& f) { f.TakeDrivePeriod(359); },
       .boxTicked = true,
       .unit = EraseUnit::kMinutes,
       .text = u"5"},
      {.name = "drive period just above 999 minutes, in days rounded down",
       .steps = [](SettingsForm& f) { f.TakeDrivePeriod(59941); },
       .boxTicked = true,
       .unit = EraseUnit::kDays,
       .text = u"0"},
      {.name = "drive period 0 leaves the controls",
       .steps =
           [](SettingsForm& f) {
             f.EraseBoxClicked();
             f.UnitChosen(EraseUnit::kMinutes);
             f.PeriodTyped(u"3");
             f.TakeDrivePeriod(0);
           },
       .boxTicked = true,
       .unit = EraseUnit::kMinutes,
       .text = u"3"},
      {.name = "an unread period leaves the controls",
       .steps =
           [](SettingsForm& f) {
             f.TakeDrivePeriod(300);
             f.DrivePeriodUnread();
           },
       .boxTicked = true,
       .unit = EraseUnit::kMinutes,
       .text = u"5"},
      {.name = "the box clicked on the drive's period",
       .steps =
           [](SettingsForm& f) {
             f.TakeDrivePeriod(300);
             f.EraseBoxClicked();
           },
       .boxTicked = false,
       .unit = std::nullopt,
       .text = u""},
      {.name = "unavailable",
       .steps =
           [](SettingsForm& f) {
             f.TakeDrivePeriod(300);
             f.MakeEraseUnavailable();
           },
       .boxTicked = false,
       .unit = std::nullopt,
       .text = u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsForm form;
    c.steps(form);
    EXPECT_EQ(form.EraseBoxTicked(), c.boxTicked);
    EXPECT_EQ(form.TickedUnit(), c.unit);
    EXPECT_EQ(form.PeriodText(), c.text);
  }
}

// A planned layout unticks the box of a drive whose controls are available;
// the unit and the text stay for the period read next.
TEST(SettingsFormTest, APlannedLayoutUnticksTheBoxOnly) {
  SettingsForm form;
  // Lists a protected area, without which the controls are unavailable and PlannedLayoutListed
  // leaves the box alone, as the second half shows.
  PlanOnUnconfiguredDrive(form);
  // 90000 / 86400 is 1, so one day is shown, with 3600 seconds over that the controls cannot show.
  form.TakeDrivePeriod(90000);
  ASSERT_TRUE(form.PeriodControlsEnabled());
  form.PlannedLayoutListed();
  EXPECT_FALSE(form.EraseBoxTicked());
  EXPECT_FALSE(form.PeriodControlsEnabled());
  EXPECT_EQ(form.TickedUnit(), EraseUnit::kDays);
  EXPECT_EQ(form.PeriodText(), u"1");

  SettingsForm unavailable;
  unavailable.TakeDrivePeriod(90000);
  unavailable.PlannedLayoutListed();
  EXPECT_TRUE(unavailable.EraseBoxTicked()) << "no protected area listed: the box is not the planning's";
  // Enabled takes both a ticked box and available controls: above the tick was gone, here no
  // protected area was listed.
  EXPECT_FALSE(unavailable.PeriodControlsEnabled());
}

// Which handlers touch the erase controls, and so end the keeping of the
// drive's own period (erase_period_form_test has what is written either way).
// Start-up, or the planning refresh, may fail to read the period: the
// controls then show erasure off, and nothing says what the drive holds.
TEST(SettingsFormTest, WrittenPeriodsKeepTheDrivesOwnUntilTheUserTouchesTheControls) {
  struct Case {
    const char* name;
    Steps steps;
    std::optional<uint32_t> changed;  // none: a change writes no period
    uint32_t initial;
    bool ok;  // in change mode
  };
  const Case cases[] = {
      {.name = "shown from the drive, untouched",
       .steps = [](SettingsForm& f) { f.TakeDrivePeriod(90000); },
       .changed = 90000u,
       .initial = 90000,
       .ok = true},
      {.name = "the shown value typed again",
       .steps =
           [](SettingsForm& f) {
             f.TakeDrivePeriod(90000);
             // The text is the same as the one shown, but typing it counts as a touch: the drive's
             // 90000 gives way to 1 * 86400, and the 3600 seconds over are lost.
             f.PeriodTyped(u"1");
           },
       .changed = 86400u,
       .initial = 86400,
       .ok = true},
      {.name = "minutes chosen, then typed",
       .steps =
           [](SettingsForm& f) {
             f.TakeDrivePeriod(90000);
             f.UnitChosen(EraseUnit::kMinutes);
             f.PeriodTyped(u"5");
           },
       .changed = 300u,
       .initial = 300,
       .ok = true},
      {.name = "box unticked",
       .steps =
           [](SettingsForm& f) {
             f.TakeDrivePeriod(90000);
             f.EraseBoxClicked();
           },
       .changed = 0u,
       .initial = 0,
       .ok = true},
      {.name = "box unticked and ticked again, typed",
       .steps =
           [](SettingsForm& f) {
             f.TakeDrivePeriod(100);
             f.EraseBoxClicked();
             // The box comes back with days, not with the minutes that 100 seconds had shown, so 3
             // means 3 * 86400 = 259200 seconds.
             f.EraseBoxClicked();
             f.PeriodTyped(u"3");
           },
       .changed = 3u * 86400,
       .initial = 3 * 86400,
       .ok = true},
      {.name = "touched, then shown afresh from the drive: untouched again",
       .steps =
           [](SettingsForm& f) {
             f.TakeDrivePeriod(90000);
             f.PeriodTyped(u"1");
             // Showing a period from the drive wipes out the earlier touch, so the exact 100 is
             // written although the controls can show just 1 minute.
             f.TakeDrivePeriod(100);
           },
       .changed = 100u,
       .initial = 100,
       .ok = true},
      {.name = "unread: the initial setup writes the erasure off it shows",
       .steps = [](SettingsForm& f) { f.DrivePeriodUnread(); },
       .changed = std::nullopt,
       .initial = 0,
       .ok = false},
      {.name = "unread, then ticked and typed",
       .steps =
           [](SettingsForm& f) {
             f.DrivePeriodUnread();
             f.EraseBoxClicked();
             f.PeriodTyped(u"2");
           },
       .changed = 2u * 86400,
       .initial = 2 * 86400,
       .ok = true},
      {.name = "unread, typed, then unticked: the user chose off",
       .steps =
           [](SettingsForm& f) {
             f.DrivePeriodUnread();
             f.EraseBoxClicked();
             f.PeriodTyped(u"2");
             // The box ends as it does after a plain failed reading, but the user has touched it,
             // so a change writes 0 where the untouched form writes nothing.
             f.EraseBoxClicked();
           },
       .changed = 0u,
       .initial = 0,
       .ok = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With no table read the form is in change mode, so OK goes by the change rule;
    // InitialErasePeriod can be read from it all the same.
    SettingsForm form;
    c.steps(form);
    // None and 0 must stay apart: none leaves the drive's period as it is, while 0 turns erasure
    // off.
    EXPECT_EQ(form.ChangedErasePeriod(), c.changed);
    EXPECT_EQ(form.InitialErasePeriod(), c.initial);
    EXPECT_EQ(form.OkAllowed(), c.ok);
  }

  // A period read before, then a failed read: unknown again.
  SettingsForm reread = ShowingDrivePeriod(90000);
  reread.DrivePeriodUnread();
  EXPECT_EQ(reread.ChangedErasePeriod(), std::nullopt);

  // Planning unticks the box while the drive's period is still in the form.
  SettingsForm planned;
  PlanOnUnconfiguredDrive(planned);
  planned.TakeDrivePeriod(90000);
  // Unticks the box but keeps the period taken just before; if the setup wrote that 90000, erasure
  // would be on with the box showing off.
  planned.PlannedLayoutListed();
  EXPECT_EQ(planned.InitialErasePeriod(), 0u) << "the box decides";
}

TEST(SettingsFormTest, ChoosingAUnitStartsItEmptyAndTextGoesToTheTickedUnit) {
  SettingsForm form;
  form.EraseBoxClicked();
  form.PeriodTyped(u"12");
  EXPECT_EQ(form.InitialErasePeriod(), 12u * 86400);
  form.UnitChosen(EraseUnit::kMinutes);
  // A ticked unit with empty text counts as 0, and the 12 typed for days does not turn into 12
  // minutes.
  EXPECT_EQ(form.InitialErasePeriod(), 0u) << "the days are gone";
  form.PeriodTyped(u"45");
  EXPECT_EQ(form.InitialErasePeriod(), 45u * 60);
  form.UnitChosen(EraseUnit::kDays);
  EXPECT_EQ(form.InitialErasePeriod(), 0u) << "the minutes are gone";
  form.PeriodTyped(u"2");
  EXPECT_EQ(form.InitialErasePeriod(), 2u * 86400);
  form.EraseBoxClicked();
  EXPECT_EQ(form.InitialErasePeriod(), 0u) << "an unticked box writes no period";
}

// Minutes typed before, then the drive's period shown in days: the minutes
// go, so that what is written is what is shown, once the user has typed in
// the shown unit, as when left untouched.
TEST(SettingsFormTest, APeriodShownInOneUnitClearsTheOther) {
  SettingsForm form;
  form.EraseBoxClicked();
  form.UnitChosen(EraseUnit::kMinutes);
  form.PeriodTyped(u"5");
  form.TakeDrivePeriod(30 * 86400);
  EXPECT_EQ(form.InitialErasePeriod(), 30u * 86400) << "untouched";
  form.PeriodTyped(u"2");
  EXPECT_EQ(form.InitialErasePeriod(), 2u * 86400) << "typed in the days shown";
  EXPECT_EQ(form.ChangedErasePeriod(), 2u * 86400);

  // The other way round: 9 days typed, then 300 seconds shown as 5 minutes, so the 7 typed counts
  // as 7 * 60 = 420.
  SettingsForm minutes;
  minutes.EraseBoxClicked();
  minutes.PeriodTyped(u"9");
  minutes.TakeDrivePeriod(300);
  minutes.PeriodTyped(u"7");
  EXPECT_EQ(minutes.ChangedErasePeriod(), 7u * 60) << "the days are gone";
}

TEST(SettingsFormTest, OkFollowsTheRuleOfTheMode) {
  const auto choosePassword = [](SettingsForm& f) { f.PasswordChosen(orsel::SecretText(u"pw"), 3); };
  const auto changePassword = [](SettingsForm& f) {
    f.PasswordChangeChosen(orsel::SecretText(u"old"), orsel::SecretText(u"new"), 3);
  };
  struct Case {
    const char* name;
    Steps user;
    bool ok;
  };
  // Steps that take the unconfigured table put the form in initial mode, where OK needs a planned
  // layout, a password for its protected area, and a valid period if the box is ticked. The others
  // leave it in change mode, where OK needs some change and no invalid period in the controls.
  const Case cases[] = {
      {.name = "initial: nothing planned",
       .user =
           [](SettingsForm& f) {
             f.TakeAreaTable(UnconfiguredTable());
             f.TakeListedAreas(ListedWith::kDeviceState);
           },
       .ok = false},
      {.name = "initial: planned, protected area without password",
       .user = PlanOnUnconfiguredDrive,
       .ok = false},
      {.name = "initial: planned with password",
       .user =
           [&](SettingsForm& f) {
             PlanOnUnconfiguredDrive(f);
             choosePassword(f);
           },
       .ok = true},
      {.name = "initial: planned with password, box ticked without a period",
       .user =
           [&](SettingsForm& f) {
             PlanOnUnconfiguredDrive(f);
             choosePassword(f);
             f.EraseBoxClicked();
           },
       .ok = false},
      {.name = "initial: planned with password and 999 minutes",
       .user =
           [&](SettingsForm& f) {
             PlanOnUnconfiguredDrive(f);
             choosePassword(f);
             f.EraseBoxClicked();
             f.UnitChosen(EraseUnit::kMinutes);
             // The largest count of minutes allowed; 1000 is refused further down, and for days
             // the limit is 9999.
             f.PeriodTyped(u"999");
           },
       .ok = true},
      {.name = "change: nothing changed", .user = [](SettingsForm&) {}, .ok = false},
      {.name = "change: password only", .user = changePassword, .ok = true},
      {.name = "change: period touched but empty",
       .user =
           [&](SettingsForm& f) {
             f.EraseBoxClicked();
             // The password alone would allow OK, but a touched period has to be valid as well.
             changePassword(f);
           },
       .ok = false},
      {.name = "change: box ticked and unticked again",
       .user =
           [](SettingsForm& f) {
             f.EraseBoxClicked();
             // The box looks as it did at the start, but the clicks are remembered as a touch, and
             // off is a valid period to write.
             f.EraseBoxClicked();
           },
       .ok = true},
      {.name = "change: 9999 days",
       .user =
           [](SettingsForm& f) {
             f.EraseBoxClicked();
             f.PeriodTyped(u"9999");
           },
       .ok = true},
      {.name = "change: 1000 minutes",
       .user =
           [](SettingsForm& f) {
             f.EraseBoxClicked();
             f.UnitChosen(EraseUnit::kMinutes);
             f.PeriodTyped(u"1000");
           },
       .ok = false},
      // The text set from the drive counts as a change, as in the dialog.
      {.name = "change: the drive's period shown",
       .user = [](SettingsForm& f) { f.TakeDrivePeriod(300); },
       .ok = true},
      {.name = "change: the drive's period beyond 9999 days shown, with a password",
       .user =
           [&](SettingsForm& f) {
             // 10000 days is 864000000 seconds, which fits the type but not the limit of 9999
             // days. The untouched text is judged like a typed one, so even the password change is
             // held back.
             f.TakeDrivePeriod(10000u * 86400);
             changePassword(f);
           },
       .ok = false},
      {.name = "change: controls made unavailable",
       .user = [](SettingsForm& f) { f.MakeEraseUnavailable(); },
       .ok = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsForm form;
    c.user(form);
    EXPECT_EQ(form.OkAllowed(), c.ok);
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
    // A planned table looks like a configured one, so if the mode were worked out again here, OK
    // would run the change sequence on a drive that has not been set up yet.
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
  // A listing of the table alone sets the first flag but not the device's, which waits for a
  // listing with the drive's state.
  form.TakeListedAreas(ListedWith::kTableOnly);
  EXPECT_TRUE(form.HasProtectedArea()) << "an unallocated entry counts by its type";
  EXPECT_FALSE(form.DeviceHasProtectedArea()) << "not the drive's own state";
  form.TakeListedAreas(ListedWith::kDeviceState);
  EXPECT_TRUE(form.DeviceHasProtectedArea());

  // This table has no protected area, so flags worked out anew by the next listing would drop to
  // false; a listing adds to them and does not clear them.
  form.AreasPlanned(TableOf({Entry(0x00, 2048)}));
  form.TakeListedAreas(ListedWith::kDeviceState);
  EXPECT_TRUE(form.HasProtectedArea()) << "never cleared";
  EXPECT_TRUE(form.DeviceHasProtectedArea()) << "never cleared";

  orsel::AreaTable table = TableOf({Entry(0x00, 2048)});
  // The length still covers one entry, 10 + 20 = 30 bytes, so this protected area is in the table
  // but outside what a listing goes through.
  table.SetEntry(1, Entry(orsel::AreaEntry::kProtectedArea, 2048));  // beyond dataLength
  SettingsForm unlisted;
  unlisted.TakeAreaTable(table);
  unlisted.TakeListedAreas(ListedWith::kDeviceState);
  EXPECT_FALSE(unlisted.HasProtectedArea());
  EXPECT_FALSE(unlisted.DeviceHasProtectedArea());
}

// The level-2 bit is the drive's, brought by a listed protected area on a
// drive not lost.
TEST(SettingsFormTest, PasswordAndPeriodServeOnlyADriveWithAProtectedAreaNotLost) {
  const struct {
    orsel::AreaTable table;
    uint8_t lockByte;
    // Needs both a listed protected area and a drive not lost; an unallocated protected entry is
    // enough. 0x45 has the level-2 bit and still gives no level 2, because the drive is lost.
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
    // A uint8_t would be streamed as a character, so it is widened to print as a number.
    SCOPED_TRACE(::testing::Message() << "lock byte " << int{c.lockByte});
    SettingsForm form;
    form.TakeDrive(1, StatusOf(c.lockByte));
    form.TakeAreaTable(c.table);
    form.TakeListedAreas(ListedWith::kTableOnly);
    EXPECT_FALSE(form.Level2PasswordSet()) << "only with the drive's own state";
    form.TakeListedAreas(ListedWith::kDeviceState);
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
  // A second choice replaces old password, new password and limit together; old2 beside the first
  // new password would be a pair the user did not enter.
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
    form.EraseBoxClicked();
    form.PeriodTyped(u"3");
    choose(form);
    form.MakeEraseUnavailable();
    EXPECT_TRUE(form.Password().IsEmpty());
    EXPECT_TRUE(form.CurrentPassword().IsEmpty());
    EXPECT_FALSE(form.PasswordChanged());
    EXPECT_EQ(form.InitialErasePeriod(), 0u);
    // 0 and not none: losing the controls counts as a touch, so a change writes erasure off.
    EXPECT_EQ(form.ChangedErasePeriod(), 0u);
  }
}

// Setting the clock repairs it once any tick saw it invalid.
TEST(SettingsFormTest, AnInvalidClockSeenByATickStaysSeen) {
  struct Case {
    // In order of arrival. With no tick the clock counts as valid, and one true is not undone by
    // the false ones after it.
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

// The one transition after a listing: where password and period serve, a
// planned layout unticks the box and leaves unit and text; where they do
// not, both are dropped, listed as read or as planned.
TEST(SettingsFormTest, AListingDecidesTheEraseState) {
  const struct {
    const char* name;
    uint8_t lockByte;
    orsel::AreaTable table;
    ListedLayout layout;
    bool available;
    bool boxTicked;
    std::u16string text;
  } cases[] = {
      {"protected area, as read", 0x04, ConfiguredTable(), ListedLayout::kAsRead, true, true, u"1"},
      {"protected area, planned", 0x04, ConfiguredTable(), ListedLayout::kPlanned, true, false, u"1"},
      {"lost drive, as read", 0x05, ConfiguredTable(), ListedLayout::kAsRead, false, false, u""},
      {"no protected area, planned", 0x04, TableOf({Entry(orsel::AreaEntry::kNormalArea, 1)}),
       ListedLayout::kPlanned, false, false, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsForm form;
    form.TakeDrive(1, StatusOf(c.lockByte));
    form.TakeAreaTable(c.table);
    form.TakeDrivePeriod(90000);  // one day
    // Period and password are set before the listing, so each case starts with all of them there
    // to keep or to drop.
    form.PasswordChosen(orsel::SecretText(u"secret"), 3);
    // Does the listing and settles the erase state in one call, where TakeListedAreas leaves
    // PlannedLayoutListed or MakeEraseUnavailable to a separate one.
    form.AreasListed(ListedWith::kDeviceState, c.layout);
    EXPECT_EQ(form.PasswordAndEraseAvailable(), c.available);
    EXPECT_EQ(form.EraseBoxTicked(), c.boxTicked);
    EXPECT_EQ(form.PeriodText(), c.text);
    EXPECT_EQ(form.TickedUnit(), c.available ? std::optional(EraseUnit::kDays) : std::nullopt);
    EXPECT_EQ(form.PasswordChanged(), c.available) << "a password goes with the controls";
  }
}

// The clicks and typing a dialog's user makes for `period`, from whatever
// the controls show: off is the box ticked if need be, then unticked.
void ClickTo(SettingsForm& form, std::optional<ChosenPeriod> period) {
  // Unit and text belong to a ticked box, so an unticked one is clicked first.
  if (!form.EraseBoxTicked()) form.EraseBoxClicked();
  if (!period) {
    // The box is ticked at this point whatever it showed before, so this click ends at off and
    // leaves the controls touched, even if they were off all along.
    form.EraseBoxClicked();
    return;
  }
  // Before the typing, since choosing a unit empties the text, also for the unit already shown.
  form.UnitChosen(period->unit);
  const std::string digits = std::to_string(period->count);
  form.PeriodTyped(std::u16string(digits.begin(), digits.end()));
}

// A front end without clicks states the period; the form ends as the
// dialog's clicks for it leave it, from every state the controls can show,
// and OK writes what was stated or stays disabled.
TEST(SettingsFormTest, AChosenPeriodLeavesTheFormAsTheClicksForItDo) {
  const auto configured = [](SettingsForm& f) {
    f.TakeDrive(1, StatusOf(0x04));
    f.TakeAreaTable(ConfiguredTable());
    f.TakeListedAreas(ListedWith::kDeviceState);
  };
  const struct {
    const char* name;
    Steps start;
  } starts[] = {
      {"days shown",
       [&](SettingsForm& f) {
         configured(f);
         f.TakeDrivePeriod(100000);
       }},
      {"minutes shown",
       [&](SettingsForm& f) {
         configured(f);
         f.TakeDrivePeriod(300);
       }},
      {"off shown",
       [&](SettingsForm& f) {
         configured(f);
         f.TakeDrivePeriod(0);
       }},
      {"a period not shown",
       [&](SettingsForm& f) {
         configured(f);
         f.TakeDrivePeriod(30);
       }},
      {"period unread",
       [&](SettingsForm& f) {
         configured(f);
         f.DrivePeriodUnread();
       }},
      {"typed before",
       [&](SettingsForm& f) {
         configured(f);
         f.TakeDrivePeriod(300);
         f.PeriodTyped(u"12");
       }},
      {"initial, planned with a password",
       [](SettingsForm& f) {
         f.TakeDrive(1, StatusOf(0x00));
         PlanOnUnconfiguredDrive(f);
         f.TakeDrivePeriod(100000);
         // Leaves the box off while the day shown stays in the text, a state in which a stated
         // period must not pick up the old text.
         f.PlannedLayoutListed();
         // Without it OK would be disabled for every choice, as the planned protected area needs a
         // password.
         f.PasswordChosen(orsel::SecretText(u"pw"), 3);
       }},
  };
  const struct {
    const char* name;
    std::optional<ChosenPeriod> period;
    // The refused counts sit just outside the limits: 0 days, 10000 days against 9999, and 1000
    // minutes against 999.
    std::optional<uint32_t> written;  // none: OK stays disabled
  } choices[] = {
      {"off", std::nullopt, 0},
      {"5 days", ChosenPeriod{EraseUnit::kDays, 5}, 5 * 86400},
      {"7 minutes", ChosenPeriod{EraseUnit::kMinutes, 7}, 7 * 60},
      {"9999 days", ChosenPeriod{EraseUnit::kDays, 9999}, 9999u * 86400},
      {"999 minutes", ChosenPeriod{EraseUnit::kMinutes, 999}, 999 * 60},
      {"0 days", ChosenPeriod{EraseUnit::kDays, 0}, std::nullopt},
      {"1000 minutes", ChosenPeriod{EraseUnit::kMinutes, 1000}, std::nullopt},
      {"10000 days", ChosenPeriod{EraseUnit::kDays, 10000}, std::nullopt},
  };
  for (const auto& start : starts) {
    for (const auto& choice : choices) {
      SCOPED_TRACE(::testing::Message() << start.name << ", " << choice.name);
      SettingsForm stated;
      start.start(stated);
      stated.ChooseErasePeriod(choice.period);
      SettingsForm clicked;
      start.start(clicked);
      ClickTo(clicked, choice.period);

      EXPECT_EQ(stated.EraseBoxTicked(), clicked.EraseBoxTicked());
      EXPECT_EQ(stated.TickedUnit(), clicked.TickedUnit());
      EXPECT_EQ(stated.PeriodText(), clicked.PeriodText());
      EXPECT_EQ(stated.PeriodValid(), clicked.PeriodValid());
      EXPECT_EQ(stated.OkAllowed(), clicked.OkAllowed());
      EXPECT_EQ(stated.ChangedErasePeriod(), clicked.ChangedErasePeriod());
      EXPECT_EQ(stated.InitialErasePeriod(), clicked.InitialErasePeriod());

      // Holds for off as well, even from a start that showed off: stating it counts as a touch, so
      // OK is on and 0 is written.
      EXPECT_EQ(stated.OkAllowed(), choice.written.has_value());
      if (choice.written) {
        // The two modes write through different accessors. The conditional's type is
        // std::optional<uint32_t>, so a none in change mode fails the comparison instead of
        // passing for 0.
        EXPECT_EQ(stated.InitialMode() ? stated.InitialErasePeriod() : stated.ChangedErasePeriod(),
                  *choice.written);
      }
    }
  }
}

}  // namespace
}  // namespace settings
