/*
 * Turns an area table into display strings: list rows, capacity lines and the question asked
 * before planning. Most strings come from printf formats filled in by Formatted, several of them
 * translated, so a translation must keep the conversions that match the argument types passed
 * here. Nothing is stored between calls.
 */
#include "settings/rules/area_list.h"

#include <cstdio>

#include "text/translation.h"

namespace settings {

namespace {

// Runs snprintf twice, first to measure and then to write. If either pass fails, the caller gets
// the unfilled format back.
template <class... Values>
std::string Formatted(const std::string& format, Values... values) {
  // The format comes from the catalogue, so its length is not ours to bound.
  const int length = std::snprintf(nullptr, 0, format.c_str(), values...);
  if (length < 0) return format;
  std::string text(static_cast<std::size_t>(length), '\0');
  // The extra byte lets snprintf put its NUL on the string's own terminator; without it the last
  // character would be cut.
  if (std::snprintf(text.data(), text.size() + 1, format.c_str(), values...) != length) return format;
  return text;
}

std::string AreaTypeText(uint8_t areaType) {
  switch (areaType) {
    case orsel::AreaEntry::kNormalArea:
      return orsel::Tr("通常領域");
    case orsel::AreaEntry::kProtectedArea:
      return orsel::Tr("保護領域");
    default:
      // An unknown type is shown as its hex value: 10 becomes "0Ah".
      return Formatted("%02Xh", static_cast<unsigned>(areaType));
  }
}

}  // namespace

std::vector<AreaRow> AreaListRows(const orsel::AreaTable& table) {
  std::vector<AreaRow> rows;
  for (std::size_t i = 0; i < table.ListedEntryCount(); ++i) {
    const orsel::AreaEntry entry = table.Entry(i);
    // Rows count from 1, so entry 0 is "Disk1". The size starts as the whole-disk text, which an
    // unallocated entry keeps.
    AreaRow row{Formatted("Disk%u", static_cast<unsigned>(i + 1)), AreaTypeText(entry.AreaType()),
                orsel::Tr("全セクタ")};
    if (entry.IsUnallocated()) {
      row.type = orsel::Tr("空き領域");
    } else {
      row.size = Formatted("%uMB", entry.SizeInMegabytes());
    }
    rows.push_back(row);
  }
  return rows;
}

bool ListsProtectedArea(const orsel::AreaTable& table) {
  for (std::size_t i = 0; i < table.ListedEntryCount(); ++i) {
    if (table.Entry(i).AreaType() == orsel::AreaEntry::kProtectedArea) return true;
  }
  return false;
}

std::string TotalCapacityText(const orsel::AreaTable& table) {
  return Formatted(orsel::Tr("合計容量 %uMB"), table.TotalMegabytes());
}

std::string FreeCapacityText(const orsel::AreaTable& table) {
  return Formatted(orsel::Tr("空き容量 %uMB"), table.FreeMegabytes());
}

std::string PlanningQuestion(const orsel::AreaTable& table) {
  const unsigned long long megabytes = table.PlannedAreaMegabytes();
  // One planned size fills both places, and %llu needs the unsigned long long type.
  return Formatted(orsel::Tr("通常領域 %lluMB, 保護領域 %lluMBで領域設定を行います。"), megabytes, megabytes);
}

}  // namespace settings
