#pragma once
// Hex and byte helpers for tests of hashes and signatures, and running openssl beside them.

#include <cstdint>
#include <string>
#include <vector>
#include <wx/buffer.h>
#include <wx/string.h>

namespace crypto_test {

using Bytes = std::vector<uint8_t>;

Bytes FromHex(const std::string& hex);
std::string ToHex(const uint8_t* data, size_t length);
inline std::string ToHex(const Bytes& bytes) { return ToHex(bytes.data(), bytes.size()); }
Bytes ToBytes(const wxMemoryBuffer& buffer);
Bytes ToBytes(const std::string& text);

// Runs a shell command; true when it exits with 0. Output is discarded.
bool RunQuiet(const std::string& command);
bool OpensslAvailable();
// Single-quoted for the shell.
std::string ShellQuote(const wxString& path);

}  // namespace crypto_test
