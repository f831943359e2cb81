#pragma once
// Pictures and documents compiled into the executable, fetched by name: our stand-in for the
// executable resources of the Windows build ("icnMain", "bmpFlagEN", ...). The files live in
// resources/ and the build turns them into byte arrays (resources/CMakeLists.txt names them).

#include <cstddef>
#include <string_view>

#include <wx/bitmap.h>
#include <wx/icon.h>

namespace resources {

// Bytes of one compiled-in resource; empty when the executable carries none of that name.
struct Data {
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;

    bool empty() const { return bytes == nullptr; }
};

// The resource called `name` (names are case-sensitive, as given in resources/CMakeLists.txt).
Data Find(std::string_view name);

// A PNG resource decoded into a bitmap / an icon. An unknown name or bytes that do not decode
// give an invalid bitmap / icon (IsOk() false) and log nothing, as a missing Windows resource.
wxBitmap Bitmap(std::string_view name);
wxIcon Icon(std::string_view name);

}  // namespace resources
