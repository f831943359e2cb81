/*
 * Reads a leading integer from a text in one pass, accumulating in a wider type so that clamping
 * to int can wait until the sign is applied.
 */
#include "platform/wtoi.h"

#include <climits>
#include <cwctype>

namespace platform {

int wtoi(const wxString& text)
{
    wxString::const_iterator it = text.begin();
    const wxString::const_iterator end = text.end();
    while (it != end && std::iswspace(static_cast<wint_t>(*it)))
        ++it;

    bool negative = false;
    if (it != end && (*it == '+' || *it == '-')) {
        negative = (*it == '-');
        ++it;
    }

    long long value = 0;
    for (; it != end && *it >= '0' && *it <= '9'; ++it) {
        value = value * 10 + (static_cast<wxChar>(*it) - '0');
        // The cap is 2147483648, the magnitude of INT_MIN: "-2147483648" comes out exact,
        // "2147483648" becomes INT_MAX, and a long run of digits cannot overflow long long.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;  // keep accumulating bounded
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace platform
