#pragma once
// Integer parsing with the C runtime's rule, which the exchange formats were written against:
// leading white space, an optional sign, then digits up to the first other character;
// 0 when there are no digits. Values beyond int clamp to its limits.

#include <wx/string.h>

namespace platform {

int wtoi(const wxString& text);

}  // namespace platform
