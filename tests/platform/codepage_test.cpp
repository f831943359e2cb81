#include <gtest/gtest.h>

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
