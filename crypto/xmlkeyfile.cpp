// Log lines of this module carry their own component.
#define wxLOG_COMPONENT "XMLRSAKEYSLOAD"

#include "crypto/xmlkeyfile.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>
#include <wx/base64.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

namespace {

// Key files are a few kilobytes. Refusing anything far larger keeps huge inputs away from the
// XML parser, whose node tree is freed recursively: a deeply nested document of a few hundred
// kilobytes would otherwise exhaust the stack.
const size_t kMaxKeyFileSize = 64 * 1024;

bool ReadBounded(const wxString& path, std::string& content)
{
    std::FILE* file = std::fopen(path.fn_str(), "rb");
    if (!file)
        return false;
    content.clear();
    char chunk[4096];
    size_t got;
    bool ok = true;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
        content.append(chunk, got);
        if (content.size() > kMaxKeyFileSize) {
            ok = false;
            break;
        }
    }
    if (std::ferror(file))
        ok = false;
    std::fclose(file);
    return ok;
}

// The one reader behind every key file: loads folder/fileName, requires the root element
// rootName and returns the decoded value of each wanted element, in the order of names.
// False when the file cannot be read or parsed, the root differs, or a wanted element is
// absent or empty (the first occurrence with a text wins). A text that is not strict Base64
// decodes to an empty buffer.
bool ReadKeyFile(const wxString& folder, const wxString& fileName, const wxString& rootName,
                 const std::vector<wxString>& names, std::vector<wxMemoryBuffer>& values)
{
    const wxString path = wxFileName(folder, fileName).GetFullPath();
    wxLogVerbose("Loading key file %s", path);

    std::string content;
    wxXmlDocument doc;
    {
        wxLogNull quiet;  // the readers show nothing; a false result is their whole report
        if (!ReadBounded(path, content))
            return false;
        wxMemoryInputStream stream(content.data(), content.size());
        if (!doc.Load(stream, "UTF-8"))
            return false;
    }

    const wxXmlNode* root = doc.GetRoot();
    if (!root)
        return false;
    wxLogVerbose("Root element: %s", root->GetName());
    if (root->GetName() != rootName)
        return false;

    std::vector<wxString> texts(names.size());
    for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        wxLogVerbose("Element found: %s", child->GetName());
        for (size_t i = 0; i < names.size(); ++i) {
            if (texts[i].empty() && child->GetName() == names[i])
                texts[i] = child->GetNodeContent();
        }
    }
    for (const wxString& text : texts) {
        if (text.empty())
            return false;
    }

    values.clear();
    for (const wxString& text : texts)
        values.push_back(wxBase64Decode(text, wxBase64DecodeMode_Strict));
    return true;
}

bool ReadInto(const wxString& folder, const wxString& fileName, const wxString& rootName,
              const std::vector<wxString>& names, std::initializer_list<wxMemoryBuffer*> outputs)
{
    std::vector<wxMemoryBuffer> values;
    if (!ReadKeyFile(folder, fileName, rootName, names, values))
        return false;
    size_t i = 0;
    for (wxMemoryBuffer* output : outputs)
        *output = values[i++];
    return true;
}

const wxString kRsaRoot = "RSAKeyValue";

}  // namespace

bool GetPrivateKey(wxMemoryBuffer& modulus, wxMemoryBuffer& d, wxMemoryBuffer& p,
                   wxMemoryBuffer& q, wxMemoryBuffer& dp, wxMemoryBuffer& dq,
                   wxMemoryBuffer& inverseQ, const wxString& folder)
{
    return ReadInto(folder, "private.xml", kRsaRoot,
                    {"Modulus", "D", "P", "Q", "DP", "DQ", "InverseQ"},
                    {&modulus, &d, &p, &q, &dp, &dq, &inverseQ});
}

bool GetPrivateKey(wxMemoryBuffer& modulus, wxMemoryBuffer& d, const wxString& folder)
{
    return ReadInto(folder, "private.xml", kRsaRoot, {"Modulus", "D"}, {&modulus, &d});
}

bool GetPublicKey(wxMemoryBuffer& modulus, wxMemoryBuffer& exponent, const wxString& folder)
{
    return ReadInto(folder, "public.xml", kRsaRoot, {"Modulus", "Exponent"},
                    {&modulus, &exponent});
}

bool GetTesterKey(wxMemoryBuffer& aesKey, wxMemoryBuffer& authConstant, const wxString& folder)
{
    std::vector<wxMemoryBuffer> values;
    if (!ReadKeyFile(folder, "tester.xml", "TesterKey", {"AesKey", "AuthConstant"}, values))
        return false;
    if (values[0].GetDataLen() != kTesterAesKeySize ||
        values[1].GetDataLen() != kTesterAuthConstantSize)
        return false;
    aesKey = values[0];
    authConstant = values[1];
    return true;
}
