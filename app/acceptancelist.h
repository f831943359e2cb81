#pragma once
// The pending-overhaul listing without the window: which files of DIR_FAR are listed, what a
// row shows, and which rows are duplicates.

#include <vector>
#include <wx/arrstr.h>
#include <wx/dir.h>
#include <wx/string.h>

// Collects the acceptance files the directory listing hands over whose base name (the part of
// the file name before the first ".") has exactly 8 characters.
class wxDirTraverserACC : public wxDirTraverser {
public:
    explicit wxDirTraverserACC(wxArrayString& files) : m_files(files) {}
    ~wxDirTraverserACC() override {}

    wxDirTraverseResult OnFile(const wxString& filename) override;
    wxDirTraverseResult OnDir(const wxString&) override { return wxDIR_CONTINUE; }

private:
    wxArrayString& m_files;
};

// "%u*.ACC" with the year modulo 100, for example "24*.ACC" in 2024 and "5*.ACC" in 2105.
wxString AcceptancePattern(int year);

// Fills files with the full paths of the pending acceptance files of that year at the top level
// of dir, in directory order (names matched without regard to case, hidden files left out).
// False when the folder does not exist.
bool FindAcceptanceFiles(const wxString& dir, int year, wxArrayString& files);

// What one row of the list shows.
struct AcceptanceRow {
    wxString Fabbrica;
    wxString Targa;
    wxString Telaio;
};

// Reads the row of one acceptance file; a file that cannot be read gives empty cells.
AcceptanceRow ReadAcceptanceRow(const wxString& path);

enum class DuplicateKind { None, Plate, Chassis };

struct DuplicateCheck {
    std::vector<bool> greyed;    // one per row
    DuplicateKind reported = DuplicateKind::None;  // plate duplicates win over chassis ones
};

// Compares every pair of rows: an equal non-empty plate greys both rows (the chassis numbers of
// that pair are then not compared), otherwise an equal non-empty chassis number does.
DuplicateCheck FindDuplicates(const std::vector<AcceptanceRow>& rows);
