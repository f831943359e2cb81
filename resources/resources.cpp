#include "resources/resources.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "resources/embedded_table.h"

namespace resources {

Data Find(std::string_view name)
{
    for (const detail::EmbeddedEntry* entry = detail::kEmbedded; entry->name; ++entry) {
        if (name == entry->name)
            return Data{entry->data, entry->size};
    }
    return Data{};
}

wxBitmap Bitmap(std::string_view name)
{
    const Data data = Find(name);
    if (data.empty())
        return wxBitmap();
    // Decoding needs the PNG handler; the application registers all handlers at start, but a
    // resource must load whoever asks first.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxLogNull quiet;  // a resource that does not decode is simply absent
    wxMemoryInputStream stream(data.bytes, data.size);
    wxImage image(stream, wxBITMAP_TYPE_PNG);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

wxIcon Icon(std::string_view name)
{
    const wxBitmap bitmap = Bitmap(name);
    wxIcon icon;
    if (bitmap.IsOk())
        icon.CopyFromBitmap(bitmap);
    return icon;
}

}  // namespace resources
