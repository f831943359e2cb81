// Key files beside the program: the same bytes stand as the private, the public and the
// tester key file, and go through each reader and then where the program takes the values
// (the shared tester values, and signing a results file with the private key).

#include <cstring>
#include <wx/buffer.h>
#include <wx/textfile.h>

#include "crypto/xmlkeyfile.h"
#include "fuzz_support.h"
#include "measurement/overhaul.h"
#include "results_invariant.h"
#include "support/sample_records.h"

namespace {

wxString g_folder;

wxMemoryBuffer Sentinel()
{
    wxMemoryBuffer buffer;
    buffer.AppendData("sentinel", 8);
    return buffer;
}

bool IsSentinel(const wxMemoryBuffer& buffer)
{
    return buffer.GetDataLen() == 8 && std::memcmp(buffer.GetData(), "sentinel", 8) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init("fuzz_keyfile");
    g_folder = fuzz::ScratchFile("keys");
    if (!wxMkdir(g_folder))
        fuzz::Fail("no key folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const char* name : {"private.xml", "public.xml", "tester.xml"})
        fuzz::WriteFile(g_folder + "/" + name, data, size);

    wxMemoryBuffer values[7];
    for (wxMemoryBuffer& value : values)
        value = Sentinel();
    if (!GetPrivateKey(values[0], values[1], values[2], values[3], values[4], values[5],
                       values[6], g_folder)) {
        for (const wxMemoryBuffer& value : values)
            FUZZ_CHECK(IsSentinel(value), "a failed read changed a buffer");
    }

    wxMemoryBuffer n = Sentinel(), d = Sentinel();
    if (!GetPrivateKey(n, d, g_folder))
        FUZZ_CHECK(IsSentinel(n) && IsSentinel(d), "a failed read changed a buffer");

    wxMemoryBuffer modulus = Sentinel(), exponent = Sentinel();
    if (!GetPublicKey(modulus, exponent, g_folder))
        FUZZ_CHECK(IsSentinel(modulus) && IsSentinel(exponent), "a failed read changed a buffer");

    wxMemoryBuffer aes = Sentinel(), constant = Sentinel();
    if (GetTesterKey(aes, constant, g_folder)) {
        FUZZ_CHECK(aes.GetDataLen() == kTesterAesKeySize &&
                       constant.GetDataLen() == kTesterAuthConstantSize,
                   std::to_string(aes.GetDataLen()) + "/" + std::to_string(constant.GetDataLen()));
    } else {
        FUZZ_CHECK(IsSentinel(aes) && IsSentinel(constant), "a failed read changed a buffer");
    }
    overhaul::TesterKeys keys;
    overhaul::LoadTesterKeys(g_folder, keys);

    // Signing a results file reads the private key anew and loads it into the RSA code.
    wxTextFile lines;
    const VehicleInfo vehicle = samples::Car();
    DeviceInfo device = samples::Tester();
    overhaul::SetExchangeFormat(true, device);
    MeasureResults results;
    const int signed_ = overhaul::AppendSecondGenerationLines(lines, vehicle, device, results,
                                                              wxString(), g_folder);
    FUZZ_CHECK(signed_ >= overhaul::SIGN_OK && signed_ <= overhaul::SIGN_FAILED,
               std::to_string(signed_));
    if (signed_ == overhaul::SIGN_OK) {
        // The same lines unsigned (no key in an empty folder), then the signature's.
        static const std::vector<std::string> starts = [&] {
            wxTextFile format;
            overhaul::AppendSecondGenerationLines(format, vehicle, device, results, wxString(),
                                                  fuzz::ScratchFile("no-keys"));
            format.AddLine("Checksum=");
            return fuzz::LineStarts(format);
        }();
        fuzz::CheckResultsFile(lines, starts);
    }
    return 0;
}
