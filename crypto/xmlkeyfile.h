#pragma once
// Readers of the small XML key files kept beside the program. Each value is an element holding
// the standard Base64 of a big-endian unsigned integer (or of raw key bytes); the readers return
// the decoded bytes. They show nothing and never log element texts.

#include <cstddef>
#include <wx/buffer.h>
#include <wx/string.h>

// "private.xml" in folder, root "RSAKeyValue": Modulus, D, P, Q, DP, DQ, InverseQ.
// True when every value is present with a non-empty text; the buffers are then replaced, a text
// that is not strict Base64 giving an empty buffer. False leaves the buffers as they were.
bool GetPrivateKey(wxMemoryBuffer& modulus, wxMemoryBuffer& d, wxMemoryBuffer& p,
                   wxMemoryBuffer& q, wxMemoryBuffer& dp, wxMemoryBuffer& dq,
                   wxMemoryBuffer& inverseQ, const wxString& folder);

// "private.xml": Modulus and D only; same rules.
bool GetPrivateKey(wxMemoryBuffer& modulus, wxMemoryBuffer& d, const wxString& folder);

// "public.xml": Modulus and Exponent; same rules.
bool GetPublicKey(wxMemoryBuffer& modulus, wxMemoryBuffer& exponent, const wxString& folder);

// "tester.xml" in folder, root "TesterKey": the values shared with the tester, AesKey (16 bytes)
// and AuthConstant (32 bytes). False, with the buffers unchanged, when the file is missing or
// malformed, a value is absent or does not decode to exactly its size.
bool GetTesterKey(wxMemoryBuffer& aesKey, wxMemoryBuffer& authConstant, const wxString& folder);

constexpr size_t kTesterAesKeySize = 16;
constexpr size_t kTesterAuthConstantSize = 32;
