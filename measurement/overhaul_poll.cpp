// The answer to "FN" and the check of the signature that authenticates the results.
#include "measurement/overhaul.h"

#include <cstring>

#include "crypto/aes.h"
#include "crypto/sha256.h"
#include "tester/fields.h"

namespace overhaul {

namespace {

// Sorts one answer to "FN" into a PollAnswer and hands over a results record only when its
// signature matches. ReadPollAnswer splits the answer, decides on the fourth field and, for "DAT",
// has the signature decoded, decrypted with AES-CBC and compared with a fresh digest of the
// record. SignRecord encrypts the same digest instead, so the two directions agree only with the
// same keys and initialisation vector.
const wxUniChar kETB(0x17);
constexpr size_t kSignatureBytes = 32;

// SHA-256 of the constant followed by the record's Windows-1252 bytes: what the tester signs.
void RecordDigest(const wxString& record, const TesterKeys& keys, uint8_t digest[32])
{
    SHA256 sha;
    sha.Update(keys.authConstant, sizeof keys.authConstant);
    sha.Update(record);
    sha.Final(digest);
}

int HexValue(wxUniChar c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c.GetValue() - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c.GetValue() - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c.GetValue() - 'A' + 10);
    return -1;
}

// The 64 hex digits as 32 bytes; false at the first pair that is not two hex digits.
bool DecodeSignature(const wxString& hex, uint8_t bytes[kSignatureBytes])
{
    // The text must hold 64 characters; ReadPollAnswer checks that before the call. The pair "3F"
    // gives high 3 and low 15, so the byte is 3 * 16 + 15 = 63.
    for (size_t i = 0; i < kSignatureBytes; ++i) {
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

// Compares without stopping at the first difference.
bool SameBytes(const uint8_t* a, const uint8_t* b, size_t length)
{
    uint8_t difference = 0;
    for (size_t i = 0; i < length; ++i)
        difference |= a[i] ^ b[i];
    return difference == 0;
}

void Wipe(AES& aes)
{
    // The object holds the expanded key.
    volatile uint8_t* p = reinterpret_cast<volatile uint8_t*>(&aes);
    // Writing through a volatile pointer keeps the compiler from dropping these stores to an
    // object that is not read again.
    for (size_t i = 0; i < sizeof aes; ++i)
        p[i] = 0;
}

bool SignatureMatches(const wxString& record, const wxString& signature, const TesterKeys& keys,
                      const uint8_t iv[16])
{
    uint8_t received[kSignatureBytes];
    if (!DecodeSignature(signature, received))
        return false;
    AES aes;
    aes.SetKey(keys.aesKey, 128);
    aes.SetIV(iv);
    // The 32 bytes are exactly two AES blocks, so no padding is involved; the decrypted digest
    // replaces the signature in the same array.
    aes.DecryptCBC(received, received, sizeof received);
    Wipe(aes);

    uint8_t expected[32];
    RecordDigest(record, keys, expected);
    return SameBytes(received, expected, sizeof expected);
}

}  // namespace

PollAnswer ReadPollAnswer(const wxString& answer, const TesterKeys& keys, const uint8_t iv[16])
{
    PollAnswer result;
    const wxArrayString fields = tester::SplitFields(answer, kETB);
    if (fields.size() < 4) {
        result.status = PollStatus::BadFormat;
        return result;
    }
    // Set before the cases below, so the caller also has the status text with OtherStatus and the
    // failures after it.
    result.status4 = fields[3];
    if (result.status4 == wxS("ER6")) {
        result.status = PollStatus::Measuring;
    } else if (result.status4 == wxS("ER3")) {
        result.status = PollStatus::AbortedAtTester;
    } else if (result.status4 != wxS("DAT")) {
        result.status = PollStatus::OtherStatus;
    } else if (fields.size() != 6) {
        // The order of the checks matters: the count must be right before fields[5] is read, and
        // the length before the signature is decoded.
        result.status = PollStatus::BadFormat;
    } else if (fields[5].length() != 2 * kSignatureBytes) {
        result.status = PollStatus::BadSignatureLength;
    } else if (!SignatureMatches(fields[4], fields[5], keys, iv)) {
        result.status = PollStatus::SignatureMismatch;
    } else {
        result.status = PollStatus::Results;
        // The record is filled in here alone; with every other status it stays empty.
        result.record = fields[4];
    }
    return result;
}

wxString SignRecord(const wxString& record, const TesterKeys& keys, const uint8_t iv[16])
{
    uint8_t signature[kSignatureBytes];
    RecordDigest(record, keys, signature);
    AES aes;
    aes.SetKey(keys.aesKey, 128);
    aes.SetIV(iv);
    aes.EncryptCBC(signature, signature, sizeof signature);
    Wipe(aes);

    wxString hex;
    for (uint8_t byte : signature)
        hex << wxString::Format("%02X", byte);
    return hex;
}

}  // namespace overhaul
