#include "report/reporttext.h"

#include <wx/datetime.h>
#include <wx/intl.h>

#include "platform/wtoi.h"

namespace report {

wxString ResultText(const wxString& code, bool* manual)
{
    const bool marked = code.StartsWith("#");
    const wxString letter = code.Mid(marked ? 1 : 0, 1);
    wxString text;
    if (letter == "I")
        text = _("IRREGULAR");
    else if (letter == "R")
        text = _("REGULAR");
    else
        text = _("UNNECESSARY");
    if (marked) {
        text += "*";
        if (manual)
            *manual = true;
    }
    return text;
}

wxString HeightText(const wxString& height)
{
    return (height.StartsWith("#") ? height.Mid(1) : height) + " cm";
}

wxString TiltText(float tilt)
{
    return wxString::Format("%.2f%%", static_cast<double>(tilt));
}

wxString BeamTypeText(const wxString& code, const wxString& other)
{
    if (code == "A" || code == "#A")
        return _("Asymmetric");
    if (code == "S" || code == "#S")
        return _("Symmetric");
    return other;
}

wxString LuxText(uint32_t lux)
{
    return wxString::Format("%lu lux/1m", static_cast<unsigned long>(lux));
}

wxString ExpiryDateText(const wxString& ddmmyyyy)
{
    const int day = platform::wtoi(ddmmyyyy.Mid(0, 2));
    const int month = platform::wtoi(ddmmyyyy.Mid(2, 2));
    const int year = platform::wtoi(ddmmyyyy.Mid(4, 4));
    // The framework asserts on a day that does not exist; the tester's date was checked before
    // the report opens, so this only keeps an odd text visible instead of a wrong date.
    if (month < 1 || month > 12 || year < 1 || day < 1 ||
        day > wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month - 1), year))
        return ddmmyyyy;
    const wxDateTime date(static_cast<wxDateTime::wxDateTime_t>(day),
                          static_cast<wxDateTime::Month>(month - 1), year);
    return date.Format("%x", wxDateTime::Local);
}

}  // namespace report
