/*
 * Decides by plain character tests whether a field's text has the required form. The date
 * functions build on each other: a text is first proved a real day, then turned into a wxDateTime
 * at local midnight and compared with today's midnight. That order matters, because the conversion
 * does no checking of its own. No function keeps state between calls.
 */
#include "acceptance/FieldChecks.h"

#include <algorithm>
#include <wx/datetime.h>

#include "platform/wtoi.h"

namespace acceptance {

namespace {

bool IsDigit(wxUniChar c) { return c >= '0' && c <= '9'; }

// The date of a value that passed IsValidDate, at 00:00 local time.
wxDateTime DateOf(const wxString& value)
{
    const int day = platform::wtoi(value.substr(0, 2));
    const int month = platform::wtoi(value.substr(2, 2));
    const int year = platform::wtoi(value.substr(4, 4));
    // wxDateTime counts months from zero, so the text 03 becomes 2, which is March.
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day),
                      static_cast<wxDateTime::Month>(month - 1), year);
}

}  // namespace

bool IsNumeric(const wxString& value, int decimals, bool allowSign)
{
    if (decimals > 0) {
        // The text after the first dot must have the exact length: 12.50 with two decimals gives 5
        // - 2 - 1 = 2.
        const int dot = value.Find('.');
        if (dot == wxNOT_FOUND || value.length() - dot - 1 != static_cast<size_t>(decimals))
            return false;
    }
    wxString::const_iterator it = value.begin();
    if (allowSign && it != value.end() && (*it == '+' || *it == '-'))
        ++it;
    bool dotSeen = false;
    for (; it != value.end(); ++it) {
        if (IsDigit(*it))
            continue;
        // A second dot can still get past the length test, as in 1..5 with two decimals, and is
        // refused here.
        if (decimals > 0 && *it == '.' && !dotSeen) {
            dotSeen = true;
            continue;
        }
        return false;
    }
    return true;
}

bool IsNumericOrEmpty(const wxString& value, int decimals, bool allowSign)
{
    return value.empty() || IsNumeric(value, decimals, allowSign);
}

// The empty value passes, since the loop finds nothing to refuse.
bool IsUpperAlpha(const wxString& value)
{
    for (wxUniChar c : value)
        if (c < 'A' || c > 'Z')
            return false;
    return true;
}

// Accepts a run of S and N letters of whatever length, including none.
bool IsYesNoString(const wxString& value)
{
    for (wxUniChar c : value)
        if (c != 'S' && c != 'N')
            return false;
    return true;
}

bool IsValidDate(const wxString& value)
{
    if (value.length() != 8 || !value.IsNumber())
        return false;
    const int day = platform::wtoi(value.substr(0, 2));
    const int month = platform::wtoi(value.substr(2, 2));
    const int year = platform::wtoi(value.substr(4, 4));
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1900 || year > 2100)
        return false;
    // wxDateTime asserts on a day its month does not have, so that is tested first.
    const wxDateTime::Month m = static_cast<wxDateTime::Month>(month - 1);
    // For 29022023 the month has 28 days, so the value is refused.
    if (day > wxDateTime::GetNumberOfDays(m, year, wxDateTime::Gregorian))
        return false;
    return DateOf(value).IsValid();
}

bool IsValidTime(const wxString& value)
{
    // Refusing signs here leaves no negative parts, so upper limits are enough below.
    if (value.length() != 6 || !IsNumeric(value, 0, false))
        return false;
    return platform::wtoi(value.substr(0, 2)) <= 23 && platform::wtoi(value.substr(2, 2)) <= 59 &&
           platform::wtoi(value.substr(4, 2)) <= 59;
}

bool IsVisualOutcome(const wxString& value, bool mandatory)
{
    if (value == wxS("R") || value == wxS("A") || value == wxS("I") || value == wxS("E"))
        return true;
    return !mandatory && value.empty();
}

bool IsControlCharacter(wxUniChar c)
{
    const wxUniChar::value_type v = c.GetValue();
    return v < 0x20 || (v >= 0x7F && v <= 0x9F);
}

bool HasControlCharacter(const wxString& text)
{
    return std::any_of(text.begin(), text.end(), IsControlCharacter);
}

wxString TodayText()
{
    return wxDateTime::Today().Format(wxS("%d%m%Y"));
}

bool IsToday(const wxString& value)
{
    return IsValidDate(value) && value == TodayText();
}

bool IsBeforeToday(const wxString& value)
{
    // The validity test must come first, as it keeps DateOf from running on other text. Both sides
    // are midnights, so today itself is not before.
    return IsValidDate(value) && DateOf(value) < wxDateTime::Today();
}

bool IsAfterToday(const wxString& value)
{
    return IsValidDate(value) && DateOf(value) > wxDateTime::Today();
}

}  // namespace acceptance
