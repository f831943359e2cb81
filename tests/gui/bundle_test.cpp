// The image bundle: registered once per process by whichever layout is built first.
#include <gtest/gtest.h>

#include <memory>

#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/xrc/xmlres.h>

#include "gui/bitmap_resources.h"
#include "gui/dlgSetupGUI.h"
#include "gui/frmMainGUI.h"
#include "gui_test_util.h"

namespace {

// Reaches the file system's handler list to count the memory handlers in it.
class FileSystemHandlers : public wxFileSystem {
public:
    // The handler list is a protected static of wxFileSystem, so deriving from it gives access,
    // and a static method needs no instance.
    static int MemoryHandlers()
    {
        int count = 0;
        for (wxList::compatibility_iterator node = m_Handlers.GetFirst(); node;
             node = node->GetNext()) {
            // The list stores plain wxObject pointers, so the cast does the filtering: it is null
            // for a handler of another kind, which then isn't counted.
            if (dynamic_cast<wxMemoryFSHandler*>(node->GetData()))
                ++count;
        }
        return count;
    }
};

// One bundle image: the name it is looked up by and the edge of its square in pixels, compared
// with both width and height.
struct ImageCase {
    const char* name;
    int size;
};

const ImageCase kImages[] = {{"SxDx", 16},     {"UpDw", 16}, {"info", 32}, {"language", 16},
                             {"main", 128},    {"plug", 16}, {"setup", 32}};

// A failed ASSERT_ leaves this function but not the test that called it; the trace tells which
// image was being checked.
void ExpectAllImages()
{
    for (const ImageCase& image : kImages) {
        SCOPED_TRACE(image.name);
        // Asks the global XRC resources directly, so the load succeeds only once registration has
        // put the bundle there.
        const wxBitmap bitmap = wxXmlResource::Get()->LoadBitmap(image.name);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(image.size, bitmap.GetWidth());
        EXPECT_EQ(image.size, bitmap.GetHeight());
        EXPECT_TRUE(bitmap.HasAlpha());
    }
}

class Bundle : public ::testing::Test {
protected:
    void SetUp() override { gui_test::InitImageHandlers(); }

    // Built with the fixture before SetUp runs and destroyed after the test body, so it outlives
    // the windows a test creates.
    gui_test::TempConfig m_config;
};

// Each case runs in a process of its own, so each starts with nothing registered.
TEST_F(Bundle, FirstWindowOfAnyKindRegistersAllImages)
{
    // If the flag were already set, the window built below would prove nothing, so the test stops
    // here.
    ASSERT_FALSE(g_bitmapResourcesLoaded);
    {
        // The inner scope destroys the dialog before the images are loaded, which shows that they
        // outlast the window that registered them.
        dlgSetupGUI dialog(nullptr);
        EXPECT_TRUE(g_bitmapResourcesLoaded);
    }
    ExpectAllImages();
}

TEST_F(Bundle, RegistersOnceHoweverManyWindowsAreBuilt)
{
    gui_test::LogCapture log;
    // Taken before the first window, so the later comparison allows six windows to add one handler
    // between them.
    const int handlersBefore = FileSystemHandlers::MemoryHandlers();
    for (int round = 0; round < 3; ++round) {
        dlgSetupGUI dialog(nullptr);
        // Deleted directly because Destroy() would put off the deletion until the event loop is
        // idle.
        delete new frmMainGUI(nullptr);
    }
    // A second registration would add every file again, which the memory file system reports.
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
    EXPECT_EQ(handlersBefore + 1, FileSystemHandlers::MemoryHandlers());
    ExpectAllImages();
}

TEST_F(Bundle, UsesAMemoryFileSystemAlreadyInstalled)
{
    // The file system takes ownership of the handler, so the test doesn't delete it.
    wxFileSystem::AddHandler(new wxMemoryFSHandler);
    ASSERT_EQ(1, FileSystemHandlers::MemoryHandlers());
    EnsureBitmapResources();
    EXPECT_EQ(1, FileSystemHandlers::MemoryHandlers());
    ExpectAllImages();
}

TEST_F(Bundle, ProbeFileDoesNotStay)
{
    EnsureBitmapResources();
    wxFileSystem fileSystem;
    std::unique_ptr<wxFSFile> probe(fileSystem.OpenFile("memory:XRC_resource/dummy_file"));
    // The document opened below from the same memory folder shows that this null means a removed
    // file and not a missing file system.
    EXPECT_FALSE(probe);
    std::unique_ptr<wxFSFile> document(fileSystem.OpenFile("memory:XRC_resource/bundle.xrc"));
    ASSERT_TRUE(document);
    EXPECT_EQ("text/xml", document->GetMimeType());
}

TEST_F(Bundle, MissingImageNameGivesAnEmptyBitmapWithoutAMessage)
{
    // Registration comes before the log capture, so that only messages from the lookups can be
    // counted.
    EnsureBitmapResources();
    gui_test::LogCapture log;
    // "Main" differs from a real name only in case and "main.png" only by its extension, so the
    // lookup has to be exact.
    for (const char* name : {"", "Main", "nothing", "main.png"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(BundleBitmap(name).IsOk());
    }
    EXPECT_TRUE(BundleBitmap("main").IsOk());
    EXPECT_TRUE(log.messages.empty());
}

}  // namespace
