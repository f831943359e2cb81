#pragma once
// Checks on single values of an acceptance file. Each only answers whether a value is
// acceptable; the caller words the error. Digits are '0'..'9' and capitals 'A'..'Z' only.

#include <wx/string.h>

namespace acceptance {

// Digits, with exactly `decimals` digits after one '.' when decimals > 0; a leading sign only
// when allowSign. With 0 decimals the empty value is numeric.
bool IsNumeric(const wxString& value, int decimals, bool allowSign);
bool IsNumericOrEmpty(const wxString& value, int decimals, bool allowSign);
bool IsUpperAlpha(const wxString& value);
bool IsYesNoString(const wxString& value);
// ddmmyyyy, a real Gregorian day of the years 1900..2100.
bool IsValidDate(const wxString& value);
// hhmmss, 00:00:00 to 23:59:59.
bool IsValidTime(const wxString& value);
// "R", "A", "I" or "E"; the empty value too when not mandatory.
bool IsVisualOutcome(const wxString& value, bool mandatory);

// Any character of the C0 and C1 control ranges or DEL. No text of this system holds one: a CR
// or LF inside a value would start a line of its own in a results file, and the others have no
// business in a key=value line either. The tester's answers and the acceptance values are
// checked with it, and so is every line of a results file before it is written.
bool IsControlCharacter(wxUniChar c);
bool HasControlCharacter(const wxString& text);

// Today's local date as ddmmyyyy.
wxString TodayText();
// A valid date that is today.
bool IsToday(const wxString& value);
// A valid date on an earlier calendar day than today.
bool IsBeforeToday(const wxString& value);
// A valid date on a later calendar day than today.
bool IsAfterToday(const wxString& value);

}  // namespace acceptance
