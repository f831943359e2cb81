#pragma once
// The one reader of separated fields in the tester's answers: ETB between the fields of a frame,
// RS between the fields of a data record, "," inside a result block. An empty field between two
// separators counts; a separator at the very end adds none; an empty text has no fields.

#include <wx/arrstr.h>
#include <wx/string.h>

namespace tester {

wxArrayString SplitFields(const wxString& text, wxUniChar separator);

// Field i (0-based), or an empty text past the end.
inline wxString FieldAt(const wxArrayString& fields, size_t i)
{
    return i < fields.size() ? fields[i] : wxString();
}

}  // namespace tester
