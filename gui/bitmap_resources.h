#pragma once
// The image bundle of the window layouts: seven pictures and their XRC document, registered in
// the in-memory file system once per process and fetched by name through wxXmlResource.

#include <wx/bitmap.h>
#include <wx/string.h>

// Set once the bundle has been registered; never reset.
extern bool g_bitmapResourcesLoaded;

// Registers the seven pictures and the XRC document under "XRC_resource/" in the in-memory file
// system and loads the document into the global XRC resource object.
void InitBitmapResources();

// Done by every layout constructor: registers the bitmap handler and the bundle the first time.
void EnsureBitmapResources();

// The bundle picture `name`; an invalid (empty) bitmap, without any message, for a name the
// bundle does not hold.
wxBitmap BundleBitmap(const wxString& name);
