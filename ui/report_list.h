// The report-style list of the dialogs. A data-view list is used because
// GTK's report list exposes no cell text to assistive technology.
#pragma once

#include <wx/dataview.h>

namespace ui {

enum class ColumnAlign { kLeft, kCentre, kRight };

class ReportList : public wxDataViewListCtrl {
 public:
  ReportList(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size);

  void InsertColumn(const wxString& heading, ColumnAlign align, int widthPixels);
  void DeleteAllRows();
  // Adds a row with `text` in column 0 and empty other columns.
  void AppendRow(const wxString& text);
  void SetCellText(int row, int column, const wxString& text);

  int RowCount() const;
  int ColumnCount() const;
  wxString CellText(int row, int column) const;
  wxString Heading(int column) const;
};

}  // namespace ui
