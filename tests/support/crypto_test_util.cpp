/*
 * Converts between hex, bytes and text, and checks a results file's signature with the openssl
 * command. SignedBytes passes lines through ToWindows1252 to rebuild the signed bytes, which can
 * then serve as the candidate of OpensslVerifies. That function writes signature and candidate to
 * files and has RunQuiet start openssl, its paths quoted by ShellQuote.
 */
#include "support/crypto_test_util.h"

#include <cstdio>
#include <cstdlib>
#include <iconv.h>
#include <wx/base64.h>
#include <wx/filename.h>

#include "support/test_support.h"

namespace crypto_test {

Bytes FromHex(const std::string& hex)
{
    Bytes bytes;
    // Two digits make a byte and an odd last digit is dropped: "0a1" gives just 0x0a. std::stoi
    // throws when a pair does not start with a hex digit.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string ToHex(const uint8_t* data, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < length; ++i) {
        hex += digits[data[i] >> 4];
        hex += digits[data[i] & 15];
    }
    return hex;
}

Bytes ToBytes(const wxMemoryBuffer& buffer)
{
    const uint8_t* data = static_cast<const uint8_t*>(buffer.GetData());
    return Bytes(data, data + buffer.GetDataLen());
}

Bytes ToBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

bool RunQuiet(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool OpensslAvailable()
{
    return RunQuiet("openssl version");
}

std::string ShellQuote(const wxString& path)
{
    std::string quoted = "'";
    for (char c : path.utf8_string()) {
        // A single quote cannot stand inside single quotes, so the string is closed, an escaped
        // quote added and the string reopened: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

bool ToWindows1252(const std::string& utf8, std::string& out)
{
    iconv_t cd = iconv_open("WINDOWS-1252", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string in = utf8 + "\r\n";
    // Windows-1252 takes one byte per character and UTF-8 at least one, so this buffer cannot run
    // out.
    std::string converted(in.size() * 2, '\0');
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = converted.data();
    size_t outLeft = converted.size();
    const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!ok)
        return false;
    out = converted.substr(0, converted.size() - outLeft);
    return true;
}

std::string SignedBytes(const std::vector<std::string>& lines)
{
    std::string bytes;
    // Adding to i rather than subtracting from size() keeps an empty list from wrapping around to
    // a huge count.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        std::string converted;
        if (ToWindows1252(lines[i], converted))
            bytes += converted;
    }
    return bytes;
}

bool OpensslVerifies(const wxString& publicPem, const std::string& checksumLine,
                     const std::string& candidate, const wxString& workFolder)
{
    // 9 is the length of "Checksum=", and 172 Base64 characters encode the 128 signature bytes: 43
    // groups of 4, the last one padded. Anything after them is ignored.
    if (checksumLine.rfind("Checksum=", 0) != 0 || checksumLine.size() < 9 + 172)
        return false;
    const wxMemoryBuffer signature = wxBase64Decode(wxString(checksumLine.substr(9, 172)));
    if (signature.GetDataLen() != 128)
        return false;
    const wxString sigFile = wxFileName(workFolder, "sig.bin").GetFullPath();
    const wxString signedFile = wxFileName(workFolder, "signed.bin").GetFullPath();
    if (!testing_support::WriteBytes(
            sigFile, std::string(static_cast<const char*>(signature.GetData()), 128)) ||
        !testing_support::WriteBytes(signedFile, candidate))
        return false;
    return RunQuiet("openssl dgst -sha256 -verify " + ShellQuote(publicPem) + " -signature " +
                    ShellQuote(sigFile) + " " + ShellQuote(signedFile));
}

}  // namespace crypto_test
