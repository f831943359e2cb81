#include "support/crypto_test_util.h"

#include <cstdio>
#include <cstdlib>

namespace crypto_test {

Bytes FromHex(const std::string& hex)
{
    Bytes bytes;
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
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

}  // namespace crypto_test
