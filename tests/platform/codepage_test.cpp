#include <gtest/gtest.h>

#include <wx/strconv.h>

#include "platform/codepage.h"

TEST(CodePage, AsciiAndWesternLettersConvertOneByteEach)
{
    EXPECT_EQ("ID", platform::ToAnsi("ID"));
    // e-grave, euro sign, o-umlaut: one Windows-1252 byte each.
    EXPECT_EQ(std::string("\xe8\x80\xf6", 3), platform::ToAnsi(wxString::FromUTF8("è€ö")));
    EXPECT_EQ(std::string(), platform::ToAnsi(wxString()));
}

TEST(CodePage, UnrepresentableCharacterGivesNoBytes)
{
    // Greek alpha and an emoji have no Windows-1252 byte: the whole text converts to nothing.
    EXPECT_EQ(std::string(), platform::ToAnsi(wxString::FromUTF8("AB\xce\xb1")));
    EXPECT_EQ(std::string(), platform::ToAnsi(wxString::FromUTF8("x\xf0\x9f\x98\x80")));
}

TEST(CodePage, NamesEachCharacterItCannotRepresentOnce)
{
    const struct {
        const char* text;  // UTF-8
        const char* lacking;
    } cases[] = {
        {"Fari regolati: 5 \xe2\x82\xac, citt\xc3\xa0, Niccol\xc3\xb2", ""},
        {"", ""},
        {"angolo \xe2\x89\xa5 2", "\xe2\x89\xa5"},                      // greater-or-equal
        {"\xce\xa9 e \xc4\x8d" " e \xce\xa9", "\xce\xa9\xc4\x8d"},      // omega, c-caron; once each
        {"ok \xf0\x9f\x98\x80!", "\xf0\x9f\x98\x80"},                  // an emoji
        {"c\xcc\x8c", "\xcc\x8c"},                                   // combining caron
        {"a\xe2\x80\x8b" "b", "\xe2\x80\x8b"},                       // zero-width space
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const wxString text = wxString::FromUTF8(c.text);
        const wxString lacking = platform::UnrepresentableCharacters(text);
        EXPECT_EQ(wxString::FromUTF8(c.lacking), lacking);
        // It agrees with the conversion: a text converts exactly when nothing is lacking.
        EXPECT_EQ(lacking.empty(), text.length() == platform::ToAnsi(text).size());
    }
}

TEST(CodePage, DecodesBytesAndMarksUndefinedOnes)
{
    const std::string bytes("A\xe8\x80\x81\x8d\x8f\x90\x9d", 8);
    EXPECT_EQ(wxString::FromUTF8("Aè€?????"), platform::FromAnsi(bytes));
    EXPECT_EQ(wxString(), platform::FromAnsi(std::string()));
}

TEST(CodePage, RoundTripsEveryDefinedByte)
{
    for (unsigned b = 1; b < 256; ++b) {
        if (b == 0x81 || b == 0x8d || b == 0x8f || b == 0x90 || b == 0x9d)
            continue;
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(one, platform::ToAnsi(platform::FromAnsi(one))) << "byte " << b;
    }
}

TEST(CodePage, CharacterZeroIsConvertedLikeAnyOther)
{
    const wxString text(wxString("A") + wxUniChar(0) + "B");
    EXPECT_EQ(std::string("A\0B", 3), platform::ToAnsi(text));
    EXPECT_EQ(text, platform::FromAnsi(std::string("A\0B", 3)));
}

TEST(CodePage, EncodesExactlyOrNotAtAll)
{
    // Each character between two letters: its byte, or no bytes for the whole text. The system
    // converter alone drops the tag characters without failing.
    struct Case {
        const char* what;
        wchar_t c;
        int byte;  // -1: not in the code page
    };
    const Case cases[] = {
        {"first tag character", 0xE0000, -1},
        {"tag latin capital A", 0xE0041, -1},
        {"cancel tag", 0xE007F, -1},
        {"A with macron, first beyond Latin-1", 0x0100, -1},
        {"euro sign", 0x20AC, 0x80},
        {"trade mark sign", 0x2122, 0x99},
        {"y with diaeresis", 0x00FF, 0xFF},
        {"replacement character", 0xFFFD, -1},
        {"lone high surrogate", 0xD800, -1},
        {"lone low surrogate", 0xDC00, -1},
        {"emoji beyond the basic plane", 0x1F600, -1},
        {"last code point", 0x10FFFF, -1},
        {"C1 control of undefined byte 0x81", 0x0081, -1},
        {"C1 control of undefined byte 0x8D", 0x008D, -1},
        {"C1 control of undefined byte 0x8F", 0x008F, -1},
        {"C1 control of undefined byte 0x90", 0x0090, -1},
        {"C1 control of undefined byte 0x9D", 0x009D, -1},
        {"C1 control 0x80 (the code page puts the euro there)", 0x0080, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wxString text("A");
        text += wxUniChar(static_cast<wxUint32>(c.c));
        text += "B";
        const std::string expected =
            c.byte < 0 ? std::string() : std::string("A") + static_cast<char>(c.byte) + "B";
        EXPECT_EQ(platform::ToAnsi(text), expected);
        // The converter itself agrees.
        size_t length = 0;
        const wxCharBuffer bytes = platform::AnsiConv().cWC2MB(text.wc_str(), text.length(), &length);
        if (c.byte < 0)
            EXPECT_TRUE(!bytes.data() || length == wxCONV_FAILED);
        else
            EXPECT_EQ(std::string(bytes.data(), length), expected);
    }
    // A name and the same name with tag characters inside no longer give the same bytes.
    EXPECT_EQ(platform::ToAnsi(wxString(L"A\U000E0041B")), std::string());
}
