// The answer to "FN" and the authentication of the results it carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "support/crypto_test_util.h"
#include "measurement/overhaul.h"
#include "platform/codepage.h"
#include "support/test_support.h"
#include "tester_records.h"

namespace {

using overhaul::PollStatus;

// ETB splits the answer into fields, while RS splits the record that travels as one of those
// fields. Because the two differ, a record of fifteen fields still counts as a single field of the
// answer.
const wxString ETB(wxUniChar(0x17));
// Must stay above kRecord: both are initialised at start-up in the order they stand in the file,
// and kRecord is built from it.
const wxString RS(wxUniChar(0x1E));

// The key bytes run 0x03, 0x13 up to 0xF3 and the constant 0xC0 up to 0xDF. No value repeats
// inside either array, so a byte read from the wrong place changes the signature.
overhaul::TesterKeys Keys()
{
    overhaul::TesterKeys keys;
    for (int i = 0; i < 16; ++i)
        keys.aesKey[i] = static_cast<uint8_t>(0x10 * i + 3);
    for (int i = 0; i < 32; ++i)
        keys.authConstant[i] = static_cast<uint8_t>(0xC0 + i);
    return keys;
}

struct IV {
    uint8_t bytes[16];
};

// Bytes rise by 7 from `first`: MakeIV(1) gives 1, 8, 15 up to 106 and MakeIV(2) gives 2, 9, 16 up
// to 107, so these two differ at every position.
IV MakeIV(uint8_t first)
{
    IV iv;
    for (int i = 0; i < 16; ++i)
        iv.bytes[i] = static_cast<uint8_t>(first + 7 * i);
    return iv;
}

const wxString kRecord = "0" + RS + "150000" + RS + "0" + RS + "150000" + RS + "100" + RS + "-150" +
                         RS + "A" + RS + "AND" + RS + "R,R,R,1234" + RS + "ANS" + RS +
                         "R,R,R,1000" + RS + "ABD" + RS + "R,R,R,2000" + RS + "ABS" + RS +
                         "R,R,R,3000";

// Puts ETB between fields and none after the last. A lone separator at the end adds no field for
// the reader, so a case that needs an empty fourth field has to append one more ETB after it.
wxString Answer(const std::vector<wxString>& fields)
{
    wxString text;
    for (size_t i = 0; i < fields.size(); ++i)
        text << (i ? ETB : wxString()) << fields[i];
    return text;
}

wxString DatAnswer(const wxString& record, const wxString& signature)
{
    return Answer({"FAR", "001", "FN", "DAT", record, signature});
}

TEST(OverhaulPoll, AnswerTable)
{
    const overhaul::TesterKeys keys = Keys();
    const IV iv = MakeIV(1), otherIV = MakeIV(2);
    const wxString good = overhaul::SignRecord(kRecord, keys, iv.bytes);
    ASSERT_EQ(good.length(), 64u);

    // One hex digit changed. A change in the second AES block (digits 32 to 63) leaves the first
    // half of the decrypted digest as it was: only a check of all 32 bytes sees it.
    auto forgedAt = [&good](size_t digit) {
        wxString forged = good;
        // Swaps the digit for a different one that is still hexadecimal, so the length stays right
        // and it is the decrypted digest that differs.
        forged[digit] = forged[digit] == '0' ? '1' : '0';
        return forged;
    };
    // The tester's signature (the simulator's) over the record's digest with one byte changed by
    // `flip`: what it decrypts to differs from the expected digest in those bits only, so a
    // comparison that leaves out any byte or bit takes it.
    testersim::SharedKeys shared;
    std::copy(std::begin(keys.aesKey), std::end(keys.aesKey), shared.aesKey.begin());
    std::copy(std::begin(keys.authConstant), std::end(keys.authConstant),
              shared.authConstant.begin());
    testersim::OverhaulIV testerIV;
    std::copy(std::begin(iv.bytes), std::end(iv.bytes), testerIV.begin());
    const testersim::ResultsDigest digest =
        testersim::DigestResults(shared, platform::ToAnsi(kRecord));
    auto digestOffAt = [&](size_t byte, uint8_t flip) {
        testersim::ResultsDigest altered = digest;
        // A flip of 0 leaves the digest whole. That case must be accepted, which shows that the
        // simulator and the code under test agree; without it the altered digests could be refused
        // for some unrelated reason.
        altered[byte] ^= flip;
        return wxString(testersim::SignDigest(shared, testerIV, altered));
    };

    wxString nonHex = good;
    // Replacing a digit keeps the length at 64, so the answer gets past the length check and ends
    // in SignatureMismatch rather than BadSignatureLength.
    nonHex[20] = 'G';
    wxString signedPrefix = good;  // a "0x" pair is no pair of hex digits
    signedPrefix[0] = '0';
    signedPrefix[1] = 'x';

    // status4 is the answer's fourth field, expected even when the answer is refused: a DAT answer
    // with five fields gives BadFormat and still "DAT". With three fields there is no fourth, so
    // it is empty.
    const struct {
        const char* name;
        wxString answer;
        PollStatus status;
        const char* status4;
    } cases[] = {
        {"still measuring", Answer({"FAR", "001", "FN", "ER6"}), PollStatus::Measuring, "ER6"},
        {"still measuring, more fields", Answer({"FAR", "001", "FN", "ER6", "x"}),
         PollStatus::Measuring, "ER6"},
        {"aborted at the tester", Answer({"FAR", "001", "FN", "ER3"}), PollStatus::AbortedAtTester,
         "ER3"},
        {"other status", Answer({"FAR", "001", "FN", "ER1"}), PollStatus::OtherStatus, "ER1"},
        {"empty status", Answer({"FAR", "001", "FN", ""}) + ETB, PollStatus::OtherStatus, ""},
        {"three fields", Answer({"FAR", "001", "FN"}), PollStatus::BadFormat, ""},
        {"three fields and a separator", Answer({"FAR", "001", "FN"}) + ETB, PollStatus::BadFormat,
         ""},
        {"DAT with five fields", Answer({"FAR", "001", "FN", "DAT", kRecord}),
         PollStatus::BadFormat, "DAT"},
        {"DAT with seven fields", DatAnswer(kRecord, good) + ETB + "x", PollStatus::BadFormat,
         "DAT"},
        {"63 digits", DatAnswer(kRecord, good.Left(63)), PollStatus::BadSignatureLength, "DAT"},
        {"65 digits", DatAnswer(kRecord, good + "0"), PollStatus::BadSignatureLength, "DAT"},
        {"non-hex digit", DatAnswer(kRecord, nonHex), PollStatus::SignatureMismatch, "DAT"},
        {"0x pair", DatAnswer(kRecord, signedPrefix), PollStatus::SignatureMismatch, "DAT"},
        {"forged digit", DatAnswer(kRecord, forgedAt(10)), PollStatus::SignatureMismatch, "DAT"},
        {"forged digit opening the second block", DatAnswer(kRecord, forgedAt(32)),
         PollStatus::SignatureMismatch, "DAT"},
        {"forged digit inside the second block", DatAnswer(kRecord, forgedAt(45)),
         PollStatus::SignatureMismatch, "DAT"},
        {"forged last digit", DatAnswer(kRecord, forgedAt(63)), PollStatus::SignatureMismatch,
         "DAT"},
        {"another overhaul's IV",
         DatAnswer(kRecord, overhaul::SignRecord(kRecord, keys, otherIV.bytes)),
         PollStatus::SignatureMismatch, "DAT"},
        {"another record", DatAnswer(kRecord + "0", good), PollStatus::SignatureMismatch, "DAT"},
        {"the digest itself", DatAnswer(kRecord, digestOffAt(0, 0)), PollStatus::Results, "DAT"},
        {"digest off in its first byte", DatAnswer(kRecord, digestOffAt(0, 0xFF)),
         PollStatus::SignatureMismatch, "DAT"},
        {"digest off in a middle byte", DatAnswer(kRecord, digestOffAt(16, 0xFF)),
         PollStatus::SignatureMismatch, "DAT"},
        {"digest off in its last byte", DatAnswer(kRecord, digestOffAt(31, 0xFF)),
         PollStatus::SignatureMismatch, "DAT"},
        {"digest off in the lowest bit of its last byte", DatAnswer(kRecord, digestOffAt(31, 0x01)),
         PollStatus::SignatureMismatch, "DAT"},
        {"digest off in the highest bit of a middle byte", DatAnswer(kRecord, digestOffAt(9, 0x80)),
         PollStatus::SignatureMismatch, "DAT"},
        {"upper case", DatAnswer(kRecord, good.Upper()), PollStatus::Results, "DAT"},
        {"lower case", DatAnswer(kRecord, good.Lower()), PollStatus::Results, "DAT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const overhaul::PollAnswer answer = overhaul::ReadPollAnswer(c.answer, keys, iv.bytes);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.status4, c.status4);
        // The record is handed over with Results alone. In the other cases it must be empty, so a
        // caller cannot go on to parse a record whose signature did not match.
        EXPECT_EQ(answer.record, c.status == PollStatus::Results ? kRecord : wxString());
    }
}

TEST(OverhaulPoll, SignatureFromAnotherKeyOrConstantIsRejected)
{
    const IV iv = MakeIV(1);
    overhaul::TesterKeys otherKey = Keys(), otherConstant = Keys();
    // One bit is enough on each side: in the first byte of the key, and in the last of the
    // constant, which would go unnoticed if fewer than 32 bytes of it were hashed.
    otherKey.aesKey[0] ^= 1;
    otherConstant.authConstant[31] ^= 1;
    for (const overhaul::TesterKeys& signer : {otherKey, otherConstant}) {
        const wxString answer = DatAnswer(kRecord, overhaul::SignRecord(kRecord, signer, iv.bytes));
        EXPECT_EQ(overhaul::ReadPollAnswer(answer, Keys(), iv.bytes).status,
                  PollStatus::SignatureMismatch);
    }
}

// The tester's side done by openssl: AES-128-CBC, no padding, over SHA-256(constant + record).
TEST(OverhaulPoll, AcceptsASignatureMadeIndependently)
{
    if (!crypto_test::OpensslAvailable())
        TAVO_CANNOT_RUN("openssl is not installed");
    const overhaul::TesterKeys keys = Keys();
    const IV iv = MakeIV(9);
    // A record with a character outside ASCII: it is signed in Windows-1252 (ù is 0xF9).
    const wxString record = kRecord + RS + wxString::FromUTF8("gi\xC3\xB9");

    testing_support::TempDir dir;
    const wxString in = dir.File("in.bin"), digest = dir.File("digest.bin"),
                   out = dir.File("out.bin");
    // The input is put together without ToAnsi, so the encoding is checked too. The last three
    // characters (g, i, ù) are cut off and written again as Windows-1252 bytes; what stays before
    // them is ASCII, the same in UTF-8.
    ASSERT_TRUE(testing_support::WriteBytes(
        in, std::string(reinterpret_cast<const char*>(keys.authConstant), 32) +
                std::string(record.Left(record.length() - 3).utf8_string()) + "gi\xF9"));
    ASSERT_TRUE(crypto_test::RunQuiet("openssl dgst -sha256 -binary -out " +
                                      crypto_test::ShellQuote(digest) + " " +
                                      crypto_test::ShellQuote(in)));
    // The digest of 32 bytes fills two AES blocks exactly. Without -nopad openssl would add a
    // whole block of padding and write 48 bytes, which the size check below refuses.
    ASSERT_TRUE(crypto_test::RunQuiet(
        "openssl enc -aes-128-cbc -nopad -K " + crypto_test::ToHex(keys.aesKey, 16) + " -iv " +
        crypto_test::ToHex(iv.bytes, 16) + " -in " + crypto_test::ShellQuote(digest) + " -out " +
        crypto_test::ShellQuote(out)));
    const std::string signature = testing_support::ReadBytes(out);
    ASSERT_EQ(signature.size(), 32u);
    const std::string hex =
        crypto_test::ToHex(reinterpret_cast<const uint8_t*>(signature.data()), 32);

    const overhaul::PollAnswer answer =
        overhaul::ReadPollAnswer(DatAnswer(record, hex), keys, iv.bytes);
    EXPECT_EQ(answer.status, PollStatus::Results);
    EXPECT_EQ(answer.record, record);
    // With key, IV and record fixed, CBC gives the same bytes each time, so SignRecord can be
    // compared digit by digit. Lower() removes the difference in letter case, which ReadPollAnswer
    // accepts either way.
    EXPECT_EQ(overhaul::SignRecord(record, keys, iv.bytes).Lower(), hex);
}

}  // namespace
