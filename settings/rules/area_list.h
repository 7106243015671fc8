// The texts of the area list and the capacity figures of the main dialog,
// made from the drive's area table.
#pragma once

#include <string>
#include <vector>

#include "device/area_table.h"

namespace settings {

// One row of the area list (UTF-8): "Disk1", the area type or "空き領域" for
// an unallocated entry, its size in MB or "全セクタ".
struct AreaRow {
  std::string disk;
  std::string type;
  std::string size;

  bool operator==(const AreaRow&) const = default;
};

// The entries as dataLength announces them, never beyond the table.
std::vector<AreaRow> AreaListRows(const orsel::AreaTable& table);

// True when a listed entry has the protected type, allocated or not.
bool ListsProtectedArea(const orsel::AreaTable& table);

std::string TotalCapacityText(const orsel::AreaTable& table);  // "合計容量 %uMB"
std::string FreeCapacityText(const orsel::AreaTable& table);   // "空き容量 %uMB"
// The question before the two-area layout is planned, with each area's size.
std::string PlanningQuestion(const orsel::AreaTable& table);

}  // namespace settings
