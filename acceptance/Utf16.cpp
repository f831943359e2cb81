#include "acceptance/Utf16.h"

namespace acceptance {

namespace {

// Walks a text as UTF-16 code units.
class Utf16Units {
public:
    Utf16Units(const wxString& text, size_t start) : m_it(text.begin() + start), m_end(text.end()) {}

    // False at the end of the text.
    bool Next(unsigned& unit)
    {
        if (m_trail) {
            unit = m_trail;
            m_trail = 0;
            return true;
        }
        if (m_it == m_end)
            return false;
        const unsigned c = static_cast<unsigned>((*m_it++).GetValue());
        if (c <= 0xFFFF) {
            unit = c;
        } else {
            const unsigned v = c - 0x10000;
            unit = 0xD800 + ((v >> 10) & 0x3FF);
            m_trail = 0xDC00 + (v & 0x3FF);
        }
        return true;
    }

private:
    wxString::const_iterator m_it;
    wxString::const_iterator m_end;
    unsigned m_trail = 0;
};

}  // namespace

size_t Utf16Length(const wxString& text)
{
    size_t units = text.length();
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
        if (static_cast<unsigned>((*it).GetValue()) > 0xFFFF)
            ++units;
    return units;
}

bool Utf16Less(const wxString& a, const wxString& b)
{
    // Fast path: below U+D800 both orders agree, and the names compared here are ASCII.
    const size_t common = std::min(a.length(), b.length());
    size_t i = 0;
    for (; i < common; ++i) {
        const unsigned ca = static_cast<unsigned>(a[i].GetValue());
        const unsigned cb = static_cast<unsigned>(b[i].GetValue());
        if (ca == cb)
            continue;
        if (ca < 0xD800 && cb < 0xD800)
            return ca < cb;
        break;
    }
    if (i == common)
        return a.length() < b.length();

    // Everything before i is equal, so their code units are too.
    Utf16Units ua(a, i), ub(b, i);
    for (;;) {
        unsigned x = 0, y = 0;
        const bool hasA = ua.Next(x);
        const bool hasB = ub.Next(y);
        if (!hasA || !hasB)
            return !hasA && hasB;
        if (x != y)
            return x < y;
    }
}

}  // namespace acceptance
