/*
 * Exercises the RSA and tester key readers on documents written to a fresh temporary folder under
 * the file name the reader looks for. Where a failure is expected, the output buffers start with a
 * marker value: on false the marker must still stand, on true the decoded bytes must have replaced
 * it. FullKey bundles the seven buffers of the long GetPrivateKey overload, so a table of cases
 * can compare them in one step. Further tests cover the short overloads, the committed fixtures,
 * very large or deeply nested documents, and what the reader logs.
 */
#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/log.h>

#include "crypto/xmlkeyfile.h"
#include "support/crypto_test_util.h"
#include "support/test_support.h"

using crypto_test::Bytes;
using testing_support::FixturePath;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// Base64 of small distinct values, so each element's decoding can be told apart.
const char kModulus[] = "AQID";       // 01 02 03
const char kD[] = "BAUG";             // 04 05 06
const char kP[] = "Bw==";             // 07
const char kQ[] = "CAk=";             // 08 09
const char kDP[] = "Cg==";            // 0a
const char kDQ[] = "Cw==";            // 0b
const char kInverseQ[] = "DA==";      // 0c
const char kExponent[] = "AQAB";      // 01 00 01

// Nothing is escaped or added, so lengths can be counted: Element("Modulus", kModulus) is 9 + 4 +
// 10 = 23 characters, which is what substr(23) cuts off AllElements in the cases below. Modulus
// must therefore stay first there.
std::string Element(const std::string& name, const std::string& text)
{
    return "<" + name + ">" + text + "</" + name + ">";
}

std::string AllElements()
{
    return Element("Modulus", kModulus) + Element("Exponent", kExponent) + Element("P", kP) +
           Element("Q", kQ) + Element("DP", kDP) + Element("DQ", kDQ) +
           Element("InverseQ", kInverseQ) + Element("D", kD);
}

std::string KeyValue(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RSAKeyValue>" + body + "</RSAKeyValue>\n";
}

// Means "not written". An empty start value would not do, because a Modulus that cannot be decoded
// also ends as an empty buffer.
const Bytes kUnset = {0xde, 0xad};

// Copies of a wxMemoryBuffer share their data, so each output needs a buffer built afresh here;
// copies of a single marker buffer would change together.
wxMemoryBuffer Sentinel()
{
    wxMemoryBuffer b;
    b.AppendData(kUnset.data(), kUnset.size());
    return b;
}

// Values lists the buffers in the order n, d, p, q, dp, dq, qi, and kAllUnset and kAllDecoded rely
// on it: index 0 is the modulus, index 1 is D.
struct FullKey {
    wxMemoryBuffer n = Sentinel(), d = Sentinel(), p = Sentinel(), q = Sentinel(),
                   dp = Sentinel(), dq = Sentinel(), qi = Sentinel();
    bool Read(const wxString& folder) { return GetPrivateKey(n, d, p, q, dp, dq, qi, folder); }
    std::vector<Bytes> Values() const
    {
        std::vector<Bytes> v;
        for (const wxMemoryBuffer* b : {&n, &d, &p, &q, &dp, &dq, &qi})
            v.push_back(crypto_test::ToBytes(*b));
        return v;
    }
};

// Has to stay below kUnset: objects in one source file are initialised in the order of their
// definitions, and this one copies kUnset seven times.
const std::vector<Bytes> kAllUnset(7, kUnset);
const std::vector<Bytes> kAllDecoded = {{1, 2, 3}, {4, 5, 6}, {7}, {8, 9}, {10}, {11}, {12}};

}  // namespace

TEST(XmlKeyFile, PrivateKeyDocuments)
{
    struct Case {
        const char* what;
        std::string document;
        bool ok;
        std::vector<Bytes> values;  // after the full read
    };
    // Text that is present but cannot be decoded does not fail the read: it returns true with an
    // empty modulus, and the other six values arrive as usual.
    std::vector<Bytes> modulusUndecodable = kAllDecoded;
    modulusUndecodable[0] = {};
    // "/w==" is the single byte ff. The cases expecting it place it ahead of the AQID that
    // AllElements brings, so ff shows that the first Modulus with text wins and that empty or
    // blank ones before it are passed over.
    std::vector<Bytes> secondModulus = kAllDecoded;
    secondModulus[0] = {0xff};

    // Cases built on substr(23) have no Modulus except what they add themselves. In the one with
    // Wrap, the nested Modulus stands first and would give ff if deeper elements were searched.
    const Case cases[] = {
        {"all elements", KeyValue(AllElements()), true, kAllDecoded},
        {"any order, no declaration",
         "<RSAKeyValue>" + Element("D", kD) + Element("InverseQ", kInverseQ) +
             Element("DQ", kDQ) + Element("Exponent", kExponent) + Element("DP", kDP) +
             Element("Q", kQ) + Element("P", kP) + Element("Modulus", kModulus) + "</RSAKeyValue>",
         true, kAllDecoded},
        {"attributes, comments, other and deeper elements are ignored",
         KeyValue("<!-- key --><Other>x</Other><Wrap><Modulus>/w==</Modulus></Wrap>"
                  "<Modulus kind=\"n\">AQID</Modulus>" + AllElements().substr(23)),
         true, kAllDecoded},
        {"CDATA text", KeyValue("<Modulus><![CDATA[AQID]]></Modulus>" + AllElements().substr(23)),
         true, kAllDecoded},
        {"first empty Modulus, then a filled one",
         KeyValue("<Modulus></Modulus><Modulus/>" + Element("Modulus", "/w==") + AllElements()),
         true, secondModulus},
        {"whitespace-only Modulus does not count",
         KeyValue("<Modulus>  \n </Modulus>" + Element("Modulus", "/w==") + AllElements()),
         true, secondModulus},
        {"Base64 broken over two lines", KeyValue("<Modulus>AQ\nID</Modulus>" + AllElements()),
         true, modulusUndecodable},
        {"Base64 with a blank", KeyValue("<Modulus>AQ ID</Modulus>" + AllElements()), true,
         modulusUndecodable},
        {"Base64 with surrounding blanks", KeyValue("<Modulus> AQID </Modulus>" + AllElements()),
         true, modulusUndecodable},
        {"Base64 without padding", KeyValue("<Modulus>Bw</Modulus>" + AllElements()), true,
         modulusUndecodable},
        {"non-ASCII letter in Base64",
         KeyValue("<Modulus>AQ\xc3\xa9" "D</Modulus>" + AllElements()), true, modulusUndecodable},
        {"no Modulus", KeyValue(AllElements().substr(23)), false, kAllUnset},
        {"Modulus in other letter case",
         KeyValue("<modulus>AQID</modulus><MODULUS>AQID</MODULUS>" + AllElements().substr(23)),
         false, kAllUnset},
        {"empty D", KeyValue(AllElements().substr(0, AllElements().size() - 15) + "<D></D>"),
         false, kAllUnset},
        {"root in other letter case",
         "<rsakeyvalue>" + AllElements() + "</rsakeyvalue>", false, kAllUnset},
        {"root in capitals", "<RSAKEYVALUE>" + AllElements() + "</RSAKEYVALUE>", false, kAllUnset},
        {"other root", "<PrivateKey>" + AllElements() + "</PrivateKey>", false, kAllUnset},
        {"elements one level too deep",
         "<Keys><RSAKeyValue>" + AllElements() + "</RSAKeyValue></Keys>", false, kAllUnset},
        {"not XML", "Modulus=AQID\nD=BAUG\n", false, kAllUnset},
        {"empty file", "", false, kAllUnset},
        {"unclosed root", "<RSAKeyValue>" + AllElements(), false, kAllUnset},
        {"two roots", KeyValue(AllElements()) + "<RSAKeyValue/>", false, kAllUnset},
        {"external entity is not read",
         "<!DOCTYPE RSAKeyValue [<!ENTITY k SYSTEM \"/etc/hostname\">]>\n<RSAKeyValue>"
         "<Modulus>&k;</Modulus>" + AllElements().substr(23) + "</RSAKeyValue>",
         false, kAllUnset},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // Stops the test if the file cannot be written, since a missing file would let the cases
        // that expect false pass for the wrong reason. The EXPECT checks below let the remaining
        // cases run.
        ASSERT_TRUE(WriteBytes(dir.File("private.xml"), c.document));
        FullKey key;
        EXPECT_EQ(c.ok, key.Read(dir.Path())) << c.what;
        EXPECT_EQ(c.values, key.Values()) << c.what;
    }
}

// The steps build on one folder, so their order matters: first only private.xml exists, then a
// public.xml without an exponent, then a complete one.
TEST(XmlKeyFile, ShortPrivateAndPublicReaders)
{
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File("private.xml"),
                           KeyValue(Element("D", kD) + Element("Modulus", kModulus))));
    wxMemoryBuffer n = Sentinel(), d = Sentinel(), e = Sentinel();
    EXPECT_TRUE(GetPrivateKey(n, d, dir.Path()));
    EXPECT_EQ(Bytes({1, 2, 3}), crypto_test::ToBytes(n));
    EXPECT_EQ(Bytes({4, 5, 6}), crypto_test::ToBytes(d));

    // The full reader needs the CRT values too.
    FullKey full;
    // The same file satisfied the short overload just before. Finding Modulus and D but not P must
    // leave n and d unwritten too.
    EXPECT_FALSE(full.Read(dir.Path()));
    EXPECT_EQ(kAllUnset, full.Values());

    // public.xml is a file of its own.
    n = Sentinel();
    EXPECT_FALSE(GetPublicKey(n, e, dir.Path()));
    EXPECT_EQ(kUnset, crypto_test::ToBytes(n));
    ASSERT_TRUE(WriteBytes(dir.File("public.xml"), KeyValue(Element("Modulus", kModulus))));
    EXPECT_FALSE(GetPublicKey(n, e, dir.Path()));
    EXPECT_EQ(kUnset, crypto_test::ToBytes(e));
    ASSERT_TRUE(WriteBytes(dir.File("public.xml"),
                           KeyValue(Element("Exponent", kExponent) + Element("Modulus", kModulus))));
    EXPECT_TRUE(GetPublicKey(n, e, dir.Path()));
    EXPECT_EQ(Bytes({1, 2, 3}), crypto_test::ToBytes(n));
    EXPECT_EQ(Bytes({1, 0, 1}), crypto_test::ToBytes(e));
}

// One FullKey goes through all three failures, so the single comparison at the end covers them
// together.
TEST(XmlKeyFile, MissingOrUnreadableFile)
{
    TempDir dir;
    FullKey key;
    EXPECT_FALSE(key.Read(dir.Path()));
    EXPECT_FALSE(key.Read(dir.File("no such folder")));
    ASSERT_TRUE(wxFileName::Mkdir(dir.File("private.xml")));  // a folder, not a file
    EXPECT_FALSE(key.Read(dir.Path()));
    EXPECT_EQ(kAllUnset, key.Values());
}

TEST(XmlKeyFile, CommittedKeyFileHasTheKeySizes)
{
    FullKey key;
    ASSERT_TRUE(key.Read(FixturePath("crypto/rsa1024")));
    // 1024 bits are 128 bytes, and the primes and CRT values take half of that. Exact sizes also
    // rule out an extra leading zero byte, which would give 129 or 65.
    const std::vector<size_t> sizes = {128, 128, 64, 64, 64, 64, 64};
    const std::vector<Bytes> values = key.Values();
    for (size_t i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(sizes[i], values[i].size()) << "value " << i;
}

TEST(XmlKeyFile, HostileDocumentsEndQuicklyWithFalse)
{
    // Entity-expansion ("billion laughs") documents: the parser leaves entity references in
    // element text unexpanded, so Modulus reads as empty.
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE RSAKeyValue [\n<!ENTITY l0 \"lol\">\n";
    // Each level refers ten times to the one below, so l1 is 10 times "lol", l2 100 times and l12
    // 10^12 times: about 3 TB of text from a document of around a kilobyte.
    for (int level = 1; level <= 12; ++level) {
        laughs += "<!ENTITY l" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            laughs += "&l" + std::to_string(level - 1) + ";";
        laughs += "\">\n";
    }
    // Dropping the plain Modulus leaves the entity reference as the only one. With AQID behind it,
    // the reader would pass over the empty element and succeed.
    const std::string laughsInText = laughs + "]>\n<RSAKeyValue><Modulus>&l12;</Modulus>" +
                                     AllElements().substr(23) + "</RSAKeyValue>\n";
    // Attribute values are expanded by the parser; its amplification limit stops the document.
    const std::string laughsInAttribute = laughs + "]>\n<RSAKeyValue><Modulus a=\"&l12;\">" +
                                          "AQID</Modulus>" + AllElements().substr(23) +
                                          "</RSAKeyValue>\n";
    // Quadratic blow-up: one large entity referenced many times, within the size limit.
    std::string quadratic = "<!DOCTYPE RSAKeyValue [<!ENTITY big \"" + std::string(30000, 'A') +
                            "\">]>\n<RSAKeyValue><Other a=\"";
    // 3000 references to 30000 characters expand to 90 million, while the file stays near 45 KB:
    // 30000 for the entity and 5 * 3000 for the references.
    for (int i = 0; i < 3000; ++i)
        quadratic += "&big;";
    quadratic += "\"/>" + AllElements() + "</RSAKeyValue>";

    // Far deeper nesting than any key file; freeing such a tree recursively would overflow the
    // stack, so files this large are refused before parsing.
    std::string deep = "<RSAKeyValue>" + AllElements();
    for (int i = 0; i < 1000000; ++i)
        deep += "<a>";
    // Copied before the closing tags are added, so this variant ends inside a million open
    // elements.
    std::string deepUnclosed = deep;
    for (int i = 0; i < 1000000; ++i)
        deep += "</a>";
    deep += "</RSAKeyValue>";

    // A well-formed key file of 10 MB with an enormous Modulus.
    const std::string huge = KeyValue("<Modulus>" + std::string(10 * 1024 * 1024, 'A') +
                                      "</Modulus>" + AllElements());
    const std::string garbage(10 * 1024 * 1024, '<');

    const std::pair<const char*, const std::string*> cases[] = {
        {"entity expansion in text", &laughsInText},
        {"entity expansion in an attribute", &laughsInAttribute},
        {"quadratic entity expansion", &quadratic}, {"deep nesting", &deep},
        {"deep unclosed nesting", &deepUnclosed}, {"10 MB key file", &huge},
        {"10 MB of garbage", &garbage},
    };
    for (const auto& c : cases) {
        TempDir dir;
        ASSERT_TRUE(WriteBytes(dir.File("private.xml"), *c.second));
        FullKey key;
        EXPECT_FALSE(key.Read(dir.Path())) << c.first;
        EXPECT_EQ(kAllUnset, key.Values()) << c.first;
    }
}

TEST(XmlKeyFile, ModerateNestingIsStillRead)
{
    // Nesting as deep as fits under the size limit parses and is ignored.
    std::string nest;
    // 5000 levels take 15000 + 20000 bytes, about 35 KB against the 7 MB of the deep document
    // above, so nesting as such must not cause a refusal.
    for (int i = 0; i < 5000; ++i)
        nest += "<a>";
    for (int i = 0; i < 5000; ++i)
        nest += "</a>";
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File("private.xml"), KeyValue(nest + AllElements())));
    FullKey key;
    EXPECT_TRUE(key.Read(dir.Path()));
    EXPECT_EQ(kAllDecoded, key.Values());
}

namespace {

// Collects what the reader logs, with each record's component.
class CapturingLog : public wxLog {
public:
    std::vector<std::pair<wxString, wxString>> records;  // component, text

protected:
    // Overrides the step before wxLog adds time stamps and formatting, where the component is
    // still at hand and the message is still plain.
    void DoLogRecord(wxLogLevel, const wxString& msg, const wxLogRecordInfo& info) override
    {
        records.emplace_back(info.component, msg);
    }
};

}  // namespace

TEST(XmlKeyFile, LogsNamesButNeverKeyTexts)
{
    TempDir dir;
    const std::string secret = "c2MmpvB9JNoreA6rNQFrqsipfO==";
    ASSERT_TRUE(WriteBytes(dir.File("private.xml"),
                           KeyValue(Element("Modulus", secret) + Element("D", secret))));
    auto* log = new CapturingLog;
    // SetActiveTarget hands back the old target without deleting it. That one must be active again
    // before log is freed, or wx would go on logging into a destroyed object.
    wxLog* previous = wxLog::SetActiveTarget(log);
    // wxLog drops verbose and low-level messages unless they are let through, and a dropped
    // message could not be checked for key text.
    wxLog::SetVerbose(true);
    wxLog::SetLogLevel(wxLOG_Max);

    wxMemoryBuffer n, d;
    const bool ok = GetPrivateKey(n, d, dir.Path());
    wxLog::SetActiveTarget(previous);
    std::unique_ptr<CapturingLog> owned(log);

    EXPECT_TRUE(ok);
    wxString all;
    for (const auto& record : owned->records) {
        EXPECT_EQ("XMLRSAKEYSLOAD", record.first) << record.second;
        all += record.second + "\n";
    }
    EXPECT_TRUE(all.Contains(dir.File("private.xml"))) << all;
    EXPECT_TRUE(all.Contains("RSAKeyValue")) << all;
    EXPECT_TRUE(all.Contains("Modulus")) << all;
    // Both elements hold the same text, so one search covers them. Looking for its first eight
    // characters also catches a log line that shortens it.
    EXPECT_FALSE(all.Contains("c2VjcmV0")) << all;
}

TEST(TesterKeyFile, ReadsTheCommittedFile)
{
    wxMemoryBuffer aesKey, constant;
    ASSERT_TRUE(GetTesterKey(aesKey, constant, FixturePath("crypto/tester")));
    Bytes expectedKey, expectedConstant;
    for (int b = 0x10; b < 0x20; ++b)
        expectedKey.push_back(static_cast<uint8_t>(b));
    for (int b = 0xa0; b < 0xc0; ++b)
        expectedConstant.push_back(static_cast<uint8_t>(b));
    EXPECT_EQ(expectedKey, crypto_test::ToBytes(aesKey));
    EXPECT_EQ(expectedConstant, crypto_test::ToBytes(constant));
}

// Here a wrong length is a failure, unlike in the RSA reader, which accepts a Modulus it cannot
// decode. Both outputs are checked in each case: a good key must not be stored when the constant
// beside it is bad.
TEST(TesterKeyFile, WrongFilesLeaveTheValues)
{
    // The lengths follow from the Base64: 24 characters with two "=" are 18 - 2 = 16 bytes, 20
    // without padding are 15, 24 with one "=" are 17. The constants' 44 characters are 33 bytes
    // less the padding, so 32 and 31.
    const std::string key16 = "EBESExQVFhcYGRobHB0eHw==";
    const std::string key15 = "EBESExQVFhcYGRobHB0e";
    const std::string key17 = "EBESExQVFhcYGRobHB0eHyA=";
    const std::string const32 = "oKGio6SlpqeoqaqrrK2ur7CxsrO0tba3uLm6u7y9vr8=";
    const std::string const31 = "oKGio6SlpqeoqaqrrK2ur7CxsrO0tba3uLm6u7y9vg==";
    auto file = [](const std::string& root, const std::string& key, const std::string& constant) {
        return "<" + root + ">" + Element("AesKey", key) + Element("AuthConstant", constant) +
               "</" + root + ">";
    };
    const std::pair<const char*, std::string> cases[] = {
        {"AES key of 15 bytes", file("TesterKey", key15, const32)},
        {"AES key of 17 bytes", file("TesterKey", key17, const32)},
        {"constant of 31 bytes", file("TesterKey", key16, const31)},
        {"constant of 16 bytes", file("TesterKey", key16, key16)},
        {"AES key not Base64", file("TesterKey", key16 + " ", const32)},
        {"no constant", "<TesterKey>" + Element("AesKey", key16) + "</TesterKey>"},
        {"empty AES key", file("TesterKey", "", const32)},
        {"other root", file("RSAKeyValue", key16, const32)},
        {"root in other case", file("testerkey", key16, const32)},
        {"not XML", key16 + "\n" + const32},
    };
    for (const auto& c : cases) {
        TempDir dir;
        ASSERT_TRUE(WriteBytes(dir.File("tester.xml"), c.second));
        wxMemoryBuffer aesKey = Sentinel(), constant = Sentinel();
        EXPECT_FALSE(GetTesterKey(aesKey, constant, dir.Path())) << c.first;
        EXPECT_EQ(kUnset, crypto_test::ToBytes(aesKey)) << c.first;
        EXPECT_EQ(kUnset, crypto_test::ToBytes(constant)) << c.first;
    }

    TempDir empty;
    wxMemoryBuffer aesKey = Sentinel(), constant = Sentinel();
    EXPECT_FALSE(GetTesterKey(aesKey, constant, empty.Path()));
    EXPECT_EQ(kUnset, crypto_test::ToBytes(aesKey));

    // A correct file under the expected name is read.
    ASSERT_TRUE(WriteBytes(empty.File("tester.xml"), file("TesterKey", key16, const32)));
    EXPECT_TRUE(GetTesterKey(aesKey, constant, empty.Path()));
    // 16 and not 18: the two marker bytes still in aesKey must be replaced, not added to.
    EXPECT_EQ(16u, aesKey.GetDataLen());
    EXPECT_EQ(32u, constant.GetDataLen());
}
