// Executable resources: compiled-in bytes fetched by name and decoded like Windows resources.
#include <gtest/gtest.h>

#include <cstring>

#include "gui_test_util.h"
#include "resources/resources.h"

namespace {

// Checks that compiled-in resources can be fetched by name as raw bytes, bitmaps or icons. Find is
// tested on the bytes themselves, while Bitmap and Icon are tested on the decoded result. A name
// that is not there, or data that is no picture, must give an empty result and no log message,
// which LogCapture verifies.
struct PictureCase {
    const char* name;
    int width;
    int height;
};

TEST(Resources, ExecutableResourcesDecodeToTheirPictures)
{
    const PictureCase cases[] = {{"icnMain", 32, 32}, {"bmpFlagEN", 16, 11}, {"bmpFlagIT", 16, 11}};
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const wxBitmap bitmap = resources::Bitmap(c.name);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(c.width, bitmap.GetWidth());
        EXPECT_EQ(c.height, bitmap.GetHeight());
    }
    // The icon's corners are transparent (the flags fill their whole rectangle).
    EXPECT_TRUE(resources::Bitmap("icnMain").HasAlpha());
    const wxIcon icon = resources::Icon("icnMain");
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(32, icon.GetWidth());
}

TEST(Resources, FindGivesTheFileBytes)
{
    const resources::Data png = resources::Find("bmpFlagIT");
    ASSERT_FALSE(png.empty());
    // Guards the comparison below, which reads 8 bytes.
    ASSERT_GT(png.size, 8u);
    // These 8 bytes are the signature that every PNG file starts with.
    EXPECT_EQ(0, std::memcmp(png.bytes, "\x89PNG\r\n\x1a\n", 8));

    const resources::Data xrc = resources::Find("bundle/bundle.xrc");
    ASSERT_FALSE(xrc.empty());
    // The length is passed explicitly, so the text does not depend on a terminating zero.
    const std::string text(reinterpret_cast<const char*>(xrc.bytes), xrc.size);
    EXPECT_EQ(0u, text.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_NE(std::string::npos, text.find("<!-- Handler Generation is ON -->"));
}

TEST(Resources, UnknownNameIsAbsentWithoutAMessage)
{
    gui_test::LogCapture log;
    // Names are matched exactly: neither another case nor a prefix finds a resource.
    for (const char* name : {"", "icnmain", "icnMai", "icnMainX", "bundle/nothing.png"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(resources::Find(name).empty());
        EXPECT_FALSE(resources::Bitmap(name).IsOk());
        EXPECT_FALSE(resources::Icon(name).IsOk());
    }
    EXPECT_TRUE(log.messages.empty());
}

TEST(Resources, NonPictureResourceGivesNoBitmap)
{
    gui_test::LogCapture log;
    // The name exists, as the Find test shows, but its content is XML text and can't be decoded as
    // an image.
    EXPECT_FALSE(resources::Bitmap("bundle/bundle.xrc").IsOk());
    EXPECT_TRUE(log.messages.empty());
}

}  // namespace
