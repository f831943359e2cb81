#pragma once
// Text measures of the exchange format, which counts and orders texts by UTF-16 code units
// (wxString holds UTF-32 on Linux, so both need care above U+FFFF).

#include <wx/string.h>

namespace acceptance {

// Number of UTF-16 code units: a character outside the Basic Multilingual Plane counts twice.
size_t Utf16Length(const wxString& text);

// Ordering by UTF-16 code units in ascending numeric order. It differs from the code-point order
// of wxString only where a character above U+FFFF (a surrogate pair, 0xD800..0xDFFF) meets one
// of U+E000..U+FFFF.
bool Utf16Less(const wxString& a, const wxString& b);

struct Utf16Compare {
    bool operator()(const wxString& a, const wxString& b) const { return Utf16Less(a, b); }
};

}  // namespace acceptance
