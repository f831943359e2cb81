#include "tester/fields.h"

namespace tester {

wxArrayString SplitFields(const wxString& text, wxUniChar separator)
{
    wxArrayString fields;
    if (text.empty())
        return fields;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == wxString::npos) {
            // The text after the last separator is a field only when it is not empty.
            if (start < text.size())
                fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

}  // namespace tester
