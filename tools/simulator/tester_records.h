#pragma once
// The tester's side of an overhaul's data: the vehicle record that "ST" carries, the
// initialisation vector the tester derives from it, the results record it measures and the
// signature it puts under that record. Written for the simulator as a tester would do it, apart
// from the program's own code, so that the program can be tested against it.
//
// All texts are bytes as they travel on the line (Windows-1252).

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace testersim {

// The values the tester shares with the program: the AES key and the authentication constant.
struct SharedKeys {
    std::array<uint8_t, 16> aesKey{};
    std::array<uint8_t, 32> authConstant{};
};

// Reads "tester.xml" from the folder (the program's own key file); false when it is missing or
// malformed.
bool LoadSharedKeys(const std::string& folder, SharedKeys& keys);

using OverhaulIV = std::array<uint8_t, 16>;

// The vehicle record of "ST": plate, chassis, acceptance date, class, low-beam height, number
// of headlights, left (or only) lamp kind and, with two headlights, the right lamp kind.
struct VehicleData {
    std::string plate;
    std::string chassis;
    std::string acceptanceDate;  // ddmmyyyy
    std::string vehicleClass;    // "L", "P" (cars), "M", "C" (motorcycles)
    std::string height;          // decimal
    int headlights = 2;          // 1 or 2
    char leftLamp = 'M';         // 'A' low beam only, 'B' high beam only, 'M' both
    char rightLamp = 'M';        // only with two headlights

    bool IsMotorcycle() const { return vehicleClass == "M" || vehicleClass == "C"; }
};

// Reads the record after "ST" ETB "DAT" ETB: fields separated by RS, where an RS preceded by a
// backslash belongs to the text (the backslash is dropped). Nothing when the record does not
// have the fields its number of headlights asks for (8 with two, 7 with one) or a field breaks
// its rule.
std::optional<VehicleData> ParseVehicleRecord(const std::string& record);

// The vector both sides derive when the tester accepts the start: SHA-256 over the
// authentication constant, the tester's serial number, plate, chassis, class, number of
// headlights, left lamp, right lamp (two headlights only) and acceptance date; byte i is
// d[i] XOR d[i + 16].
OverhaulIV DeriveOverhaulIV(const SharedKeys& keys, const std::string& serial,
                            const VehicleData& vehicle);

// The signature of a results record: SHA-256 over the authentication constant and the record,
// encrypted with AES-128-CBC under the AES key and the IV, as 64 upper-case hex digits.
std::string SignResults(const SharedKeys& keys, const OverhaulIV& iv, const std::string& record);

// The two steps of SignResults, apart, so that a test can sign a digest it altered: the digest
// of the record, and the signature of any digest.
using ResultsDigest = std::array<uint8_t, 32>;
ResultsDigest DigestResults(const SharedKeys& keys, const std::string& record);
std::string SignDigest(const SharedKeys& keys, const OverhaulIV& iv, ResultsDigest digest);

// One block of the results record: the verdicts on vertical and horizontal aim ("R", "I", "N",
// "#R", "#I"), the illuminance verdict ('R', 'I', 'N') and the illuminance in lux at 1 m.
struct BeamBlock {
    std::string vert = "R";
    std::string orizz = "R";
    char luxVerdict = 'R';
    unsigned long lux = 0;

    static BeamBlock NotRequired() { return {"N", "N", 'N', 0}; }
    std::string Text() const;  // "vert,orizz,verdict,lux"
};

// A results record as the tester sends it after "DAT": four limits, low-beam height,
// inclination (hundredths of a percent), beam type, then four tagged blocks. The defaults are a
// car that passes with every value measured by the tester; a "#" in front of height, type or a
// verdict marks a value the operator entered at the tester. Every field is free text or number,
// so a test can also build a record that breaks a rule.
struct ResultRecord {
    long minLowLux = 2500;
    long maxLowLux = 30000;
    long minHighLux = 12000;
    long maxHighLux = 150000;
    std::string height = "80";
    long inclination = -120;
    std::string beamType = "A";
    BeamBlock lowRight{"R", "R", 'R', 9800};   // "AND"
    BeamBlock lowLeft{"R", "R", 'R', 10150};   // "ANS"
    BeamBlock highRight{"R", "R", 'R', 48000}; // "ABD"
    BeamBlock highLeft{"R", "R", 'R', 47200};  // "ABS"
    // The blocks' tags in the order they are sent (each names one of the blocks above).
    std::array<std::string, 4> order{{"AND", "ANS", "ABD", "ABS"}};

    // The record measured on this vehicle, at its low-beam height when that lies from 20 to
    // 150 (else the default): a car gets the four blocks; a motorcycle gets "N"
    // blocks for the beams it lacks (the right headlight when it has one, the high beam of an
    // 'A' lamp, the low beam of a 'B' lamp), and class "C" has no low-beam illuminance limits.
    static ResultRecord For(const VehicleData& vehicle);

    // The fields joined with RS.
    std::string Text() const;
};

}  // namespace testersim
