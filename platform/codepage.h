#pragma once
// The one converter for texts that travel to the tester or into digests.
// The program was designed for English and Italian Windows systems, whose ANSI code page is
// Windows-1252; every such conversion goes through here so all of them agree.

#include <string>
#include <wx/string.h>

class wxMBConv;

namespace platform {

// The Windows-1252 converter itself, exact both ways: decoding gives "?" for the undefined
// bytes, encoding fails on any character the code page lacks.
wxMBConv& AnsiConv();

// Bytes of the text in Windows-1252. A text with any character the code page cannot
// represent converts to no bytes at all (never a partial or substituted text).
std::string ToAnsi(const wxString& text);

// The characters of the text that the code page cannot represent, each once, in the order of
// their first appearance; empty when the whole text converts.
wxString UnrepresentableCharacters(const wxString& text);

// Text of Windows-1252 bytes; a byte the code page leaves undefined becomes "?".
wxString FromAnsi(const char* data, size_t length);
inline wxString FromAnsi(const std::string& bytes) { return FromAnsi(bytes.data(), bytes.size()); }

}  // namespace platform
