/*
 * Reduces wx's data-view list to text columns and rows addressed by int indexes. Columns must be
 * inserted before rows, because AppendRow makes one value for each column present at that moment.
 * SetCellText then fills the cells after the first.
 */
#include "ui/report_list.h"

#include <vector>

namespace ui {

ReportList::ReportList(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : wxDataViewListCtrl(parent, id, pos, size, wxDV_SINGLE | wxDV_ROW_LINES | wxBORDER_THEME) {}

void ReportList::InsertColumn(const wxString& heading, ColumnAlign align, int widthPixels) {
  wxAlignment alignment = align == ColumnAlign::kCentre  ? wxALIGN_CENTER
                          : align == ColumnAlign::kRight ? wxALIGN_RIGHT
                                                         : wxALIGN_LEFT;
  // Inert cells can be selected with their row but not edited.
  AppendTextColumn(heading, wxDATAVIEW_CELL_INERT, widthPixels, alignment);
}

void ReportList::DeleteAllRows() {
  DeleteAllItems();
}

void ReportList::AppendRow(const wxString& text) {
  wxVector<wxVariant> values;
  // The list's store expects exactly as many values as it has columns.
  for (int column = 0; column < ColumnCount(); ++column)
    values.push_back(wxVariant(column == 0 ? text : wxString()));
  AppendItem(values);
}

void ReportList::SetCellText(int row, int column, const wxString& text) {
  SetTextValue(text, static_cast<unsigned>(row), static_cast<unsigned>(column));
}

int ReportList::RowCount() const {
  return GetItemCount();
}

int ReportList::ColumnCount() const {
  return static_cast<int>(GetColumnCount());
}

wxString ReportList::CellText(int row, int column) const {
  return GetTextValue(static_cast<unsigned>(row), static_cast<unsigned>(column));
}

wxString ReportList::Heading(int column) const {
  // The column must exist: the pointer is used without a check.
  return GetColumn(static_cast<unsigned>(column))->GetTitle();
}

}  // namespace ui
