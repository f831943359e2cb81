/*
 * Checks the vehicle record of a start, and builds and signs the results that answer it.
 * ResultRecord::For adapts a record to the vehicle and Text writes it out; DigestResults hashes
 * that text after the shared constant, and SignDigest encrypts the hash with the shared AES key
 * and the IV from DeriveOverhaulIV. The signature thus depends on serial, vehicle and each byte of
 * the text, so any change of field order or format changes it.
 */
#include "tester_records.h"

#include <cstdio>
#include <cstring>
#include <wx/arrstr.h>
#include <wx/buffer.h>

#include "crypto/aes.h"
#include "crypto/sha256.h"
#include "crypto/xmlkeyfile.h"
#include "platform/codepage.h"

namespace testersim {

namespace {

constexpr char RS = 0x1E;

bool AllDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

bool IsLampKind(const std::string& text)
{
    return text == "A" || text == "B" || text == "M";
}

void Add(SHA256& digest, const std::string& bytes)
{
    digest.Update(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
}

}  // namespace

bool LoadSharedKeys(const std::string& folder, SharedKeys& keys)
{
    wxMemoryBuffer aesKey, authConstant;
    if (!GetTesterKey(aesKey, authConstant, wxString::FromUTF8(folder)))
        return false;
    // The arrays set the number of bytes copied, so both buffers must be at least that long. A
    // failed load returns earlier and leaves keys untouched.
    std::memcpy(keys.aesKey.data(), aesKey.GetData(), keys.aesKey.size());
    std::memcpy(keys.authConstant.data(), authConstant.GetData(), keys.authConstant.size());
    return true;
}

std::optional<VehicleData> ParseVehicleRecord(const std::string& record)
{
    // The program joins the texts with the framework's escaping join; its split is the inverse.
    // Every byte the program can send survives the round trip through Windows-1252.
    const wxArrayString split = wxSplit(platform::FromAnsi(record), RS, '\\');
    std::vector<std::string> fields;
    for (const wxString& field : split)
        fields.push_back(platform::ToAnsi(field));

    // A record has seven fields for one headlight and eight for two. The count is tested first, so
    // fields[5] can be read.
    if (fields.size() < 7 || (fields[5] != "1" && fields[5] != "2"))
        return std::nullopt;
    VehicleData vehicle;
    vehicle.headlights = fields[5] == "2" ? 2 : 1;
    if (fields.size() != (vehicle.headlights == 2 ? 8u : 7u))
        return std::nullopt;
    vehicle.plate = fields[0];
    vehicle.chassis = fields[1];
    vehicle.acceptanceDate = fields[2];
    vehicle.vehicleClass = fields[3];
    vehicle.height = fields[4];
    const std::string& cls = vehicle.vehicleClass;
    const bool knownClass = cls == "L" || cls == "P" || cls == "M" || cls == "C";
    // The date needs eight digits but is not checked against the calendar, and an empty chassis is
    // accepted.
    if (vehicle.plate.empty() || vehicle.acceptanceDate.size() != 8 ||
        !AllDigits(vehicle.acceptanceDate) || !knownClass ||
        !AllDigits(vehicle.height) || !IsLampKind(fields[6]) ||
        (vehicle.headlights == 2 && !IsLampKind(fields[7])))
        return std::nullopt;
    vehicle.leftLamp = fields[6][0];
    // With one headlight the right lamp gets 'M' as a filler; DeriveOverhaulIV leaves it out of
    // the hash.
    vehicle.rightLamp = vehicle.headlights == 2 ? fields[7][0] : 'M';
    return vehicle;
}

OverhaulIV DeriveOverhaulIV(const SharedKeys& keys, const std::string& serial,
                            const VehicleData& vehicle)
{
    // The texts are hashed one after another without separators, so their order is part of the
    // result.
    SHA256 digest;
    digest.Update(keys.authConstant.data(), static_cast<int>(keys.authConstant.size()));
    Add(digest, serial);
    Add(digest, vehicle.plate);
    Add(digest, vehicle.chassis);
    Add(digest, vehicle.vehicleClass);
    Add(digest, std::to_string(vehicle.headlights));
    Add(digest, std::string(1, vehicle.leftLamp));
    if (vehicle.headlights == 2)
        Add(digest, std::string(1, vehicle.rightLamp));
    Add(digest, vehicle.acceptanceDate);
    uint8_t d[32];
    digest.Final(d);
    OverhaulIV iv;
    // Folds the 32 bytes of the hash into 16 by XOR of its halves: iv[0] is d[0] ^ d[16], iv[15]
    // is d[15] ^ d[31].
    for (size_t i = 0; i < iv.size(); ++i)
        iv[i] = d[i] ^ d[i + 16];
    return iv;
}

ResultsDigest DigestResults(const SharedKeys& keys, const std::string& record)
{
    SHA256 digest;
    digest.Update(keys.authConstant.data(), static_cast<int>(keys.authConstant.size()));
    Add(digest, record);
    ResultsDigest block;
    digest.Final(block.data());
    return block;
}

std::string SignDigest(const SharedKeys& keys, const OverhaulIV& iv, ResultsDigest digest)
{
    AES aes;
    aes.SetKey(keys.aesKey.data(), 128);
    aes.SetIV(iv.data());
    // Encrypts in place, which spares the caller's digest because the parameter is a copy. The 32
    // bytes fill two AES blocks exactly, so no padding is needed, and the text has 64 hex digits.
    aes.EncryptCBC(digest.data(), digest.data(), digest.size());
    std::string hex;
    char pair[3];
    for (uint8_t byte : digest) {
        std::snprintf(pair, sizeof(pair), "%02X", byte);
        hex += pair;
    }
    return hex;
}

std::string SignResults(const SharedKeys& keys, const OverhaulIV& iv, const std::string& record)
{
    return SignDigest(keys, iv, DigestResults(keys, record));
}

std::string BeamBlock::Text() const
{
    // R, R, R and 12000 give "R,R,R,12000".
    return vert + "," + orizz + "," + luxVerdict + "," + std::to_string(lux);
}

ResultRecord ResultRecord::For(const VehicleData& vehicle)
{
    ResultRecord record;
    // The beam is measured at the height the start gave, when it is one a tester can measure.
    if (vehicle.height.size() <= 3 && AllDigits(vehicle.height)) {
        // At most three digits reach std::stoi, so it cannot throw. "065" becomes "65", while
        // "200" is out of range and leaves the record's own height.
        const int height = std::stoi(vehicle.height);
        if (height >= 20 && height <= 150)
            record.height = std::to_string(height);
    }
    if (!vehicle.IsMotorcycle())
        return record;
    // Kind A drops the high beam and B the low beam; M keeps both.
    const auto lamps = [&](char kind, BeamBlock& low, BeamBlock& high) {
        if (kind == 'A')
            high = BeamBlock::NotRequired();
        else if (kind == 'B')
            low = BeamBlock::NotRequired();
    };
    lamps(vehicle.leftLamp, record.lowLeft, record.highLeft);
    if (vehicle.headlights == 2) {
        lamps(vehicle.rightLamp, record.lowRight, record.highRight);
    } else {
        record.lowRight = BeamBlock::NotRequired();
        record.highRight = BeamBlock::NotRequired();
    }
    if (vehicle.vehicleClass == "C") {
        // Mopeds: no low-beam illuminance limits, so no verdict on it.
        record.minLowLux = record.maxLowLux = 0;
        // This follows the lamp handling, so the 'N' also lands in low-beam blocks that were
        // replaced there.
        record.lowLeft.luxVerdict = record.lowRight.luxVerdict = 'N';
    }
    return record;
}

std::string ResultRecord::Text() const
{
    std::string text = std::to_string(minLowLux) + RS + std::to_string(maxLowLux) + RS +
                       std::to_string(minHighLux) + RS + std::to_string(maxHighLux) + RS +
                       height + RS + std::to_string(inclination) + RS + beamType;
    // The list decides which blocks are written and in what order; an unknown tag is written with
    // empty text.
    for (const std::string& tag : order) {
        const BeamBlock* block = tag == "AND"   ? &lowRight
                                 : tag == "ANS" ? &lowLeft
                                 : tag == "ABD" ? &highRight
                                 : tag == "ABS" ? &highLeft
                                                : nullptr;
        text += RS + tag + RS + (block ? block->Text() : std::string());
    }
    return text;
}

}  // namespace testersim
