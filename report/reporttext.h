#pragma once
// How the report dialog and the printed page turn record values into texts: plain functions,
// so the rules are tested without a window.

#include <cstdint>
#include <wx/string.h>

namespace report {

// Verdict code to its display text: "I" reads "IRREGULAR", "R" "REGULAR", anything else
// "UNNECESSARY" (translated); a code with the manual mark '#' gets "*" appended, and then
// *manual (when given) is set to true. It is never cleared here.
wxString ResultText(const wxString& code, bool* manual = nullptr);

// The beam height without one leading '#', followed by " cm".
wxString HeightText(const wxString& height);

// The tilt in per cent with two decimals: "1.50%".
wxString TiltText(float tilt);

// "Asymmetric" for "A" or "#A", "Symmetric" for "S" or "#S" (translated); `other` for any
// other code (the dialog leaves its label empty, the printed page says "UNKNOWN").
wxString BeamTypeText(const wxString& code, const wxString& other = wxString());

// The illuminance as "<lux> lux/1m", the whole unsigned range.
wxString LuxText(uint32_t lux);

// The calibration expiry ddmmyyyy in the locale's date form ("%x"). The parts are read with the
// C integer rule; when they make no real calendar day the text is shown as it came.
wxString ExpiryDateText(const wxString& ddmmyyyy);

}  // namespace report
