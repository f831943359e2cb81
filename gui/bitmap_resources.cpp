#include "gui/bitmap_resources.h"

#include <memory>

#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/log.h>
#include <wx/xrc/xh_bmp.h>
#include <wx/xrc/xmlres.h>

#include "resources/resources.h"

bool g_bitmapResourcesLoaded = false;

namespace {

// In the order the XRC document lists them.
const char* const kImageNames[] = {"SxDx", "UpDw", "info", "language", "main", "plug", "setup"};

const char kFolder[] = "XRC_resource/";
const char kDocument[] = "bundle.xrc";

void AddMemoryFile(const wxString& name, const resources::Data& data, const wxString& mimeType)
{
    wxMemoryFSHandler::AddFileWithMimeType(kFolder + name, data.bytes, data.size, mimeType);
}

}  // namespace

void InitBitmapResources()
{
    // The memory file system may not be installed yet: probe it with a file of our own and
    // add a handler only when the probe cannot be opened, so there is never a second one.
    const wxString probeName = wxString(kFolder) + "dummy_file";
    wxMemoryFSHandler::AddFile(probeName, wxString("dummy one"));
    wxFileSystem fileSystem;
    std::unique_ptr<wxFSFile> probe(fileSystem.OpenFile("memory:" + probeName));
    wxMemoryFSHandler::RemoveFile(probeName);
    if (!probe)
        wxFileSystem::AddHandler(new wxMemoryFSHandler);

    for (const char* name : kImageNames) {
        const std::string file = std::string(name) + ".png";
        AddMemoryFile(file, resources::Find("bundle/" + file), "image/png");
    }
    AddMemoryFile(kDocument, resources::Find(std::string("bundle/") + kDocument), "text/xml");

    wxXmlResource::Get()->Load(wxString("memory:") + kFolder + kDocument);
}

void EnsureBitmapResources()
{
    if (!g_bitmapResourcesLoaded) {
        wxXmlResource::Get()->AddHandler(new wxBitmapXmlHandler);
        InitBitmapResources();
        g_bitmapResourcesLoaded = true;
    }
}

wxBitmap BundleBitmap(const wxString& name)
{
    // The resource loader reports an unknown name as an error; for the layouts a missing
    // picture only means a control without an image.
    wxLogNull quiet;
    return wxXmlResource::Get()->LoadBitmap(name);
}
