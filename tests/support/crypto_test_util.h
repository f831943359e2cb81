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

// The line (UTF-8) with CR LF in Windows-1252, converted with iconv, independently of the
// program's converter; false when the code page cannot represent it.
bool ToWindows1252(const std::string& utf8, std::string& out);
// The bytes the signature of a second-generation results file covers, rebuilt from its lines
// (UTF-8, without line ends): all but the last, each with CR LF in Windows-1252; a line the
// code page cannot represent adds nothing.
std::string SignedBytes(const std::vector<std::string>& lines);
// True when openssl accepts the signature of the "Checksum=" line over the candidate bytes with
// the public key (PEM); the files openssl reads are written into workFolder.
bool OpensslVerifies(const wxString& publicPem, const std::string& checksumLine,
                     const std::string& candidate, const wxString& workFolder);

}  // namespace crypto_test
